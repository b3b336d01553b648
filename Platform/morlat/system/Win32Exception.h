#pragma once
// System.ComponentModel.Win32Exception: a failure the operating system reported, with its native
// error number beside the message. The socket errors derive from it.
#include <cstdint>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::ComponentModel
{

class Win32Exception : public Runtime::InteropServices::ExternalException
{
    MORLAT_CLASS(Win32Exception, Runtime::InteropServices::ExternalException, "System",
                 "System.ComponentModel", "Win32Exception")
    Win32Exception(int32_t error, morlat::Ref<String> message) noexcept
        : ExternalException(message), _nativeErrorCode(error)
    {
    }

    int32_t get_NativeErrorCode() const noexcept { return _nativeErrorCode; }

    int32_t _nativeErrorCode;
};

} // namespace System::ComponentModel
