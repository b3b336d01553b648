#include "Platform/ios/NotificationCenter.h"

namespace host
{

NotificationCenter& NotificationCenter::Default() noexcept
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::AddObserver(const void* observer, const char* name, const void* object,
                                     NotificationCallback callback)
{
    if (!callback)
        return;
    m_Registrations.push_back(std::make_shared<Registration>(
        Registration{observer, name == nullptr, name ? name : "", object, std::move(callback), true}));
}

void NotificationCenter::RemoveObserver(const void* observer) noexcept
{
    std::erase_if(m_Registrations,
                  [observer](const std::shared_ptr<Registration>& registration)
                  {
                      if (registration->observer != observer)
                          return false;
                      registration->active = false;
                      return true;
                  });
}

void NotificationCenter::RemoveObserver(const void* observer, const char* name) noexcept
{
    if (!name)
    {
        RemoveObserver(observer);
        return;
    }
    std::erase_if(m_Registrations,
                  [observer, name](const std::shared_ptr<Registration>& registration)
                  {
                      if (registration->observer != observer || registration->anyName ||
                          registration->name != name)
                          return false;
                      registration->active = false;
                      return true;
                  });
}

void NotificationCenter::Post(const char* name, const void* object, PlistNode userInfo)
{
    if (!name)
        return;
    // Delivery works on a copy, so observers may register and unregister from their callbacks.
    std::vector<std::shared_ptr<Registration>> matching;
    for (const std::shared_ptr<Registration>& registration : m_Registrations)
        if ((registration->anyName || registration->name == name) &&
            (!registration->object || registration->object == object))
            matching.push_back(registration);
    const Notification notification{name, object, userInfo};
    for (const std::shared_ptr<Registration>& registration : matching)
        if (registration->active)
            registration->callback(notification);
}

} // namespace host
