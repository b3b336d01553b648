#pragma once
// System.Net.Dns: host names to addresses through the system's resolver (getaddrinfo, so
// literal addresses and the hosts file work without a name server). Blocking; callable from any
// attached thread.
#include "Platform/morlat/Array.h"
#include "Platform/morlat/system/IPAddress.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Net
{

struct Dns
{
    // The host's addresses in the resolver's order; SocketException (HostNotFound) when it has
    // none, ArgumentNullException for null.
    static morlat::Ref<morlat::Array<morlat::Ref<IPAddress>>>
    GetHostAddresses(morlat::Ref<String> hostNameOrAddress);
};

} // namespace System::Net
