#include "Classes/Vemro/DeviceGeneration.h"

#include <cstdlib>
#include <cstring>

#include "Classes/Vemro/DeviceInfo.h"

namespace
{
bool StartsWith(const char* text, const char* prefix) noexcept
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The integer after the device family's comma.
int Minor(const char* model, size_t prefixLength) noexcept
{
    return std::strlen(model) >= prefixLength ? std::atoi(model + prefixLength) : 0;
}

int s_DeviceGeneration = 0;
float s_ScreenDpi = -1.0f;
} // namespace

int DeviceGenerationForModel(const char* model) noexcept
{
    if (model == nullptr)
        return 0;
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    if (StartsWith(model, "iPhone5,"))
        return Minor(model, 8) > 2 ? 17 : 13;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (StartsWith(model, "iPhone8,1"))
        return 25;
    if (StartsWith(model, "iPhone8,2"))
        return 26;
    if (StartsWith(model, "iPhone8,4"))
        return 29;
    if (StartsWith(model, "iPhone9,1") || StartsWith(model, "iPhone9,3"))
        return 31;
    if (StartsWith(model, "iPhone9,2") || StartsWith(model, "iPhone9,4"))
        return 32;
    if (StartsWith(model, "iPhone10,1") || StartsWith(model, "iPhone10,4"))
        return 37;
    if (StartsWith(model, "iPhone10,2") || StartsWith(model, "iPhone10,5"))
        return 38;
    if (StartsWith(model, "iPhone10,3") || StartsWith(model, "iPhone10,6"))
        return 39;
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPod7,"))
        return 33;
    if (StartsWith(model, "iPad2,"))
        return Minor(model, 6) > 4 ? 15 : 10;
    if (StartsWith(model, "iPad3,"))
        return Minor(model, 6) > 3 ? 16 : 12;
    if (StartsWith(model, "iPad4,"))
    {
        const int minor = Minor(model, 6);
        return minor >= 7 ? 23 : (minor < 4 ? 19 : 20);
    }
    if (StartsWith(model, "iPad5,"))
    {
        const int minor = Minor(model, 6);
        if (minor == 1 || minor == 2)
            return 28;
        if (minor >= 3)
            return 24;
    }
    else if (StartsWith(model, "iPad6,"))
    {
        switch (Minor(model, 6))
        {
        case 7:
        case 8:
            return 27;
        case 3:
        case 4:
            return 30;
        case 11:
        case 12:
            return 34;
        default:
            break;
        }
    }
    else if (StartsWith(model, "iPad7,"))
    {
        switch (Minor(model, 6))
        {
        case 1:
        case 2:
            return 35;
        case 3:
        case 4:
            return 36;
        default:
            break;
        }
    }
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

float ScreenDpiForGeneration(int generation) noexcept
{
    switch (generation)
    {
    case 3:
    case 15:
        return 163.0f;
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 30:
    case 34:
    case 35:
    case 36:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
    case 32:
    case 38:
        return 401.0f;
    case 39:
        return 458.0f;
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23:
    case 25:
    case 28:
    case 29:
    case 31:
    case 33:
    case 37:
    case 10001:
    case 10003:
        return 326.0f;
    default:
        return 0.0f;
    }
}

int GetDeviceGeneration() noexcept
{
    if (s_DeviceGeneration == 0)
        s_DeviceGeneration = DeviceGenerationForModel(GetDeviceModelString());
    return s_DeviceGeneration;
}

bool IsStylusCapableDevice() noexcept
{
    const int generation = GetDeviceGeneration();
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

float GetScreenDpi() noexcept
{
    if (s_ScreenDpi < 0.0f)
        s_ScreenDpi = ScreenDpiForGeneration(GetDeviceGeneration());
    return s_ScreenDpi;
}
