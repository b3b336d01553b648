#pragma once
// System.Net.IPAddress: an IPv4 or IPv6 address. The 64-bit constructor takes an IPv4 address
// with the first octet in the lowest byte, as the address travels in memory on this machine's
// byte order for network addresses. Instances never change.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Net::Sockets
{

enum class AddressFamily : int32_t
{
    Unspecified = 0,
    InterNetwork = 2,
    InterNetworkV6 = 23,
};

} // namespace System::Net::Sockets

MORLAT_ENUM(System::Net::Sockets::AddressFamily, "System", "System.Net.Sockets", "AddressFamily");

namespace System::Net
{

class IPAddress final : public Object
{
    MORLAT_CLASS(IPAddress, Object, "System", "System.Net", "IPAddress")

    // 0 to 0xFFFFFFFF, else ArgumentOutOfRangeException.
    explicit IPAddress(int64_t newAddress);
    // 4 bytes for IPv4, 16 for IPv6 (network order), else ArgumentException.
    explicit IPAddress(morlat::Ref<morlat::Array<uint8_t>> address);

    static morlat::Ref<IPAddress> get_Loopback();
    static morlat::Ref<IPAddress> get_IPv6Loopback();
    // Dotted IPv4 or IPv6 text; anything else FormatException (null ArgumentNullException).
    static morlat::Ref<IPAddress> Parse(morlat::Ref<String> ipString);
    static bool TryParse(morlat::Ref<String> ipString, morlat::Ref<IPAddress>& address);

    Sockets::AddressFamily get_AddressFamily() const noexcept { return _family; }
    morlat::Ref<morlat::Array<uint8_t>> GetAddressBytes();
    morlat::Ref<String> ToString() override;
    bool Equals(morlat::Ref<Object> other) override;
    int32_t GetHashCode() override;

    uint8_t _bytes[16]; // network order; IPv4 uses the first 4
    Sockets::AddressFamily _family;

    IPAddress() = default;
};

} // namespace System::Net
