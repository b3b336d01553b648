#pragma once
// The notification centre: named notifications, posted with an object and optional user information,
// delivered at once to every observer registered for that name (or for every name) and that object
// (or any object), in the order the observers registered.
//
// An observer removed while a notification is being delivered gets nothing more, not even that one;
// an observer added meanwhile first hears the next post.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/PropertyList.h"

namespace host
{

struct Notification
{
    const char* name;
    const void* object;
    PlistNode userInfo; // valid during delivery; a null view when none was given
};

using NotificationCallback = std::function<void(const Notification&)>;

class NotificationCenter
{
public:
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& Default() noexcept;

    // observer: identifies the registration for removal. name null: every name. object null: any
    // object.
    void AddObserver(const void* observer, const char* name, const void* object,
                     NotificationCallback callback);
    // Every registration of the observer, or those for one name.
    void RemoveObserver(const void* observer) noexcept;
    void RemoveObserver(const void* observer, const char* name) noexcept;

    void Post(const char* name, const void* object, PlistNode userInfo = PlistNode());

private:
    struct Registration
    {
        const void* observer;
        bool anyName;
        std::string name;
        const void* object;
        NotificationCallback callback;
        bool active;
    };
    std::vector<std::shared_ptr<Registration>> m_Registrations;
};

} // namespace host
