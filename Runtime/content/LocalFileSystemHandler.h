#pragma once
// The handler of real files on the device, with the application's folders on top of the
// handler interface.
#include <cstdint>

#include "Runtime/content/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual core::string GetApplicationPath() noexcept = 0;
    virtual core::string GetApplicationFolder() noexcept = 0;
    virtual core::string GetManagedFolder() noexcept = 0;
    virtual core::string GetDataFolder() noexcept = 0;
    virtual core::string GetCachesFolder() noexcept = 0;
    virtual core::string GetUserDataFolder() noexcept = 0;
    virtual core::string GetUserConfigFolder() noexcept = 0;
    virtual core::string GetLastErrorText() noexcept = 0;
    virtual int32_t GetLastErrorCode() noexcept = 0;
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) noexcept = 0;
};
