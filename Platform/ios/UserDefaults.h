#pragma once
// The application's defaults store: typed values under text keys that survive restarts, kept as a
// binary property list per bundle identifier in the sandbox's Library/Preferences. Each value keeps
// its type (integer, real, boolean, string, or anything else a component stored); a reader learns
// the type from the stored object, as the platform's number objects tell theirs by a type code.
//
// Writes change the in-memory dictionary; Synchronize decides when they reach the file. A file that
// cannot be read is reported and set aside at the next Synchronize, never overwritten.
//
// Any thread: every operation takes the store's lock.
#include <cstdint>
#include <mutex>
#include <string>

#include "Platform/ios/PropertyList.h"

namespace host
{

struct DefaultsObject
{
    enum class Kind
    {
        None,
        Number,
        String,
        Other,
    };
    Kind kind = Kind::None;
    // For numbers: 'q' integers, 'c' booleans, 'd' reals (the platform's type codes).
    char typeCode = '\0';
    int64_t integerValue = 0;
    double realValue = 0.0;
    std::string text;
};

class UserDefaults
{
public:
    // The store of the main bundle's identifier under $HOME/Library/Preferences.
    static UserDefaults& Standard();

    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& Path() const noexcept { return m_Path; }

    void SetInteger(const char* key, int64_t value);
    void SetFloat(const char* key, float value);
    void SetBool(const char* key, bool value);
    void SetString(const char* key, const std::string& value);
    // Stores any property-list value, taking its tree.
    void SetObject(const char* key, PropertyList&& value);
    // False (and `out` of kind None) when nothing is stored under the key.
    bool ValueForKey(const char* key, DefaultsObject& out);
    void RemoveObjectForKey(const char* key);
    // Writes the dictionary to the file when it changed since the last write (through a temporary file and a
    // rename, so a reader never sees half a file). False, reported to the system log, when it could not be
    // written.
    bool Synchronize();

    // The file name of a bundle identifier's store: "<identifier>.plist", or empty when the
    // identifier could name another folder or a hidden file.
    static std::string FileNameForIdentifier(const std::string& identifier);

private:
    void LoadLocked();

    std::string m_Path;
    std::mutex m_Mutex;
    PropertyList m_Values;
    bool m_Loaded = false;
    bool m_Unreadable = false;
    bool m_Changed = false;
};

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF. The store keeps only
// such keys and strings, as the platform's strings do.
bool IsWellFormedUtf8(const char* text, size_t length) noexcept;

} // namespace host
