#include "Platform/morlat/system/Dns.h"

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <vector>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/system/SocketException.h"

namespace System::Net
{

using morlat::Array;
using morlat::Ref;

Ref<Array<Ref<IPAddress>>> Dns::GetHostAddresses(Ref<String> hostNameOrAddress)
{
    if (hostNameOrAddress.IsNull())
        morlat::corlib::RaiseArgumentNull(u"hostNameOrAddress");
    if (hostNameOrAddress->View().find(u'\0') != std::u16string_view::npos)
        morlat::system::RaiseSocketError(Sockets::SocketError::HostNotFound);
    std::string host = hostNameOrAddress->ToUtf8();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0)
        morlat::system::RaiseSocketError(status == EAI_AGAIN ? Sockets::SocketError::TryAgain
                                                             : Sockets::SocketError::HostNotFound);
    // Copied out before any managed allocation, so the list is freed on every way out.
    struct DnsEntry
    {
        uint8_t bytes[16];
        int length;
    };
    std::vector<DnsEntry> entries;
    for (addrinfo* at = found; at != nullptr; at = at->ai_next)
    {
        DnsEntry entry{};
        if (at->ai_family == AF_INET)
        {
            entry.length = 4;
            std::memcpy(entry.bytes, &reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr, 4);
        }
        else if (at->ai_family == AF_INET6)
        {
            entry.length = 16;
            std::memcpy(entry.bytes, &reinterpret_cast<sockaddr_in6*>(at->ai_addr)->sin6_addr, 16);
        }
        else
            continue;
        bool seen = false;
        for (const DnsEntry& e : entries)
            seen = seen ||
                   (e.length == entry.length && std::memcmp(e.bytes, entry.bytes, size_t(e.length)) == 0);
        if (!seen)
            entries.push_back(entry);
    }
    ::freeaddrinfo(found);
    if (entries.empty())
        morlat::system::RaiseSocketError(Sockets::SocketError::HostNotFound);
    Ref<Array<Ref<IPAddress>>> addresses = Array<Ref<IPAddress>>::New(static_cast<int64_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(entries[i].length);
        std::memcpy(bytes->Elements(), entries[i].bytes, size_t(entries[i].length));
        addresses->Elements()[i] = morlat::New<IPAddress>(bytes);
    }
    return addresses;
}

} // namespace System::Net
