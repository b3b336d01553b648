#pragma once
// The application bundle: a folder that holds the game's "Data/" folder and an "Info.plist"
// information dictionary.
//
// Its path is kept here and nowhere else: the player sets it from its command line, and without that
// it is the folder of the executable.
//
// Main thread only.
#include <string>

#include "Platform/ios/PropertyList.h"

namespace host
{

// Null or empty restores the default (the folder of the executable).
void SetMainBundlePath(const char* path);
const std::string& GetMainBundlePath();

class Bundle
{
public:
    // The bundle at the main bundle path; it follows SetMainBundlePath.
    static Bundle& Main();

    explicit Bundle(std::string path);
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::string& Path() const noexcept { return m_Path; }

    // The information dictionary, read from "Info.plist" in the bundle on first use. A bundle without
    // one, or with one that is not a property list holding a dictionary, has an empty dictionary;
    // the last two are reported to the system log.
    PlistNode InfoDictionary();
    // A null view when the key is absent.
    PlistNode ObjectForInfoDictionaryKey(const char* key);

private:
    std::string m_Path;
    PropertyList m_Info;
    bool m_InfoRead = false;
};

} // namespace host
