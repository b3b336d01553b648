#include "Platform/morlat/system/IPAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <string>

#include "Platform/morlat/corlib/Exceptions.h"

namespace System::Net
{

using morlat::Array;
using morlat::Ref;
using Sockets::AddressFamily;

IPAddress::IPAddress(int64_t newAddress)
{
    if (newAddress < 0 || newAddress > 0xFFFFFFFFll)
        morlat::corlib::RaiseArgumentOutOfRange(u"newAddress",
                                                u"Specified argument was out of the range of valid values.");
    for (int i = 0; i < 4; ++i)
        _bytes[i] = static_cast<uint8_t>(newAddress >> (8 * i));
    _family = AddressFamily::InterNetwork;
}

IPAddress::IPAddress(Ref<Array<uint8_t>> address)
{
    if (address.IsNull())
        morlat::corlib::RaiseArgumentNull(u"address");
    int32_t length = address->get_Length();
    if (length != 4 && length != 16)
        morlat::corlib::RaiseArgument(u"An invalid IP address was specified.", u"address");
    std::memcpy(_bytes, address->Elements(), static_cast<size_t>(length));
    _family = length == 4 ? AddressFamily::InterNetwork : AddressFamily::InterNetworkV6;
}

Ref<IPAddress> IPAddress::get_Loopback()
{
    return morlat::New<IPAddress>(int64_t{0x0100007F});
}

Ref<IPAddress> IPAddress::get_IPv6Loopback()
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(16);
    bytes->Elements()[15] = 1;
    return morlat::New<IPAddress>(bytes);
}

bool IPAddress::TryParse(Ref<String> ipString, Ref<IPAddress>& address)
{
    address = Ref<IPAddress>();
    if (ipString.IsNull() || ipString->View().find(u'\0') != std::u16string_view::npos)
        return false;
    std::string text = ipString->ToUtf8();
    Ref<IPAddress> parsed = morlat::New<IPAddress>();
    if (::inet_pton(AF_INET, text.c_str(), parsed->_bytes) == 1)
        parsed->_family = AddressFamily::InterNetwork;
    else if (::inet_pton(AF_INET6, text.c_str(), parsed->_bytes) == 1)
        parsed->_family = AddressFamily::InterNetworkV6;
    else
        return false;
    address = parsed;
    return true;
}

Ref<IPAddress> IPAddress::Parse(Ref<String> ipString)
{
    if (ipString.IsNull())
        morlat::corlib::RaiseArgumentNull(u"ipString");
    Ref<IPAddress> address;
    if (!TryParse(ipString, address))
        morlat::corlib::RaiseFormat(u"An invalid IP address was specified.");
    return address;
}

Ref<Array<uint8_t>> IPAddress::GetAddressBytes()
{
    int32_t length = _family == AddressFamily::InterNetwork ? 4 : 16;
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
    std::memcpy(bytes->Elements(), _bytes, static_cast<size_t>(length));
    return bytes;
}

Ref<String> IPAddress::ToString()
{
    char text[INET6_ADDRSTRLEN];
    ::inet_ntop(_family == AddressFamily::InterNetwork ? AF_INET : AF_INET6, _bytes, text, sizeof(text));
    return String::FromUtf8(std::string_view(text));
}

bool IPAddress::Equals(Ref<Object> other)
{
    if (other.IsNull() || other->GetClass() != GetClass())
        return false;
    const IPAddress* address = static_cast<const IPAddress*>(other.Get());
    return address->_family == _family && std::memcmp(address->_bytes, _bytes, sizeof(_bytes)) == 0;
}

int32_t IPAddress::GetHashCode()
{
    uint32_t hash = 2166136261u;
    for (uint8_t b : _bytes)
        hash = (hash ^ b) * 16777619u;
    return static_cast<int32_t>(hash);
}

} // namespace System::Net
