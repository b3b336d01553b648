#include "Platform/morlat/system/TcpClient.h"

#include <atomic>
#include <cerrno>

#include "Platform/morlat/Threading.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/system/Dns.h"

namespace System::Net::Sockets
{

using morlat::Array;
using morlat::Ref;

namespace
{

// 0 on success, else the SocketError of the last address tried.
SocketError ConnectToHost(Socket& socket, const Ref<String>& host, const Ref<IPAddress>& address,
                          int32_t port)
{
    if (host.IsNull())
    {
        int error = socket.ConnectNative(*address.Get(), port);
        return morlat::system::SocketErrorFromErrno(error);
    }
    Ref<Array<Ref<IPAddress>>> addresses;
    try
    {
        addresses = Dns::GetHostAddresses(host);
    }
    catch (const morlat::Thrown<SocketException>& thrown)
    {
        return static_cast<SocketException*>(thrown.Exception().Get())->get_SocketErrorCode();
    }
    SocketError last = SocketError::HostNotFound;
    for (int32_t i = 0; i < addresses->get_Length(); ++i)
    {
        const IPAddress& candidate = *addresses->Elements()[i].Get();
        // An IPv4 socket cannot reach an IPv6 address; an IPv6 one reaches both.
        if (socket.get_AddressFamily() == AddressFamily::InterNetwork &&
            candidate.get_AddressFamily() != AddressFamily::InterNetwork)
            continue;
        int error = socket.ConnectNative(candidate, port);
        if (error == 0)
            return SocketError::Success;
        last = morlat::system::SocketErrorFromErrno(error);
    }
    return last;
}

} // namespace

bool ConnectAsyncResult::get_IsCompleted()
{
    return std::atomic_ref<bool>(_completed).load();
}

void ConnectAsyncResult::Run(Ref<Object>)
{
    SocketError error = ConnectToHost(*_socket.Get(), _host, _address, _port);
    Ref<Object> self(this);
    Threading::Monitor::Enter(self);
    _error = static_cast<int32_t>(error);
    std::atomic_ref<bool>(_completed).store(true);
    Threading::Monitor::PulseAll(self);
    Threading::Monitor::Exit(self);
    if (!_callback.IsNull())
        _callback->Invoke(Ref<IAsyncResult>(this));
}

TcpClient::TcpClient() : TcpClient(AddressFamily::InterNetwork) {}

TcpClient::TcpClient(AddressFamily family)
{
    if (family != AddressFamily::InterNetwork && family != AddressFamily::InterNetworkV6)
        morlat::corlib::RaiseArgument(u"The AddressFamily is not valid for the TcpClient.", u"family");
    _client = morlat::New<Socket>(family, SocketType::Stream, ProtocolType::Tcp);
}

Socket& TcpClient::OpenClient()
{
    if (_client.IsNull())
        morlat::RaiseNew<ObjectDisposedException>(MORLAT_LITERAL(u"System.Net.Sockets.TcpClient"));
    return *_client.Get();
}

int32_t TcpClient::get_Available()
{
    return OpenClient().get_Available();
}

int32_t TcpClient::get_ReceiveTimeout()
{
    return OpenClient().get_ReceiveTimeout();
}

void TcpClient::set_ReceiveTimeout(int32_t value)
{
    OpenClient().set_ReceiveTimeout(value);
}

int32_t TcpClient::get_SendTimeout()
{
    return OpenClient().get_SendTimeout();
}

void TcpClient::set_SendTimeout(int32_t value)
{
    OpenClient().set_SendTimeout(value);
}

Ref<IAsyncResult> TcpClient::StartConnect(Ref<ConnectAsyncResult> pending)
{
    if (pending->_port < 0 || pending->_port > 65535)
        morlat::corlib::RaiseArgumentOutOfRange(u"port",
                                                u"Specified argument was out of the range of valid values.");
    pending->_client = Ref<TcpClient>(this);
    pending->_socket = Ref<Socket>(&OpenClient());
    Ref<Threading::WaitCallback> work = morlat::MakeDelegate<Threading::WaitCallback>(pending, "Run");
    if (!Threading::ThreadPool::QueueUserWorkItem(work, Ref<Object>()))
        morlat::system::RaiseSocketError(SocketError::NoBufferSpaceAvailable);
    return pending;
}

Ref<IAsyncResult> TcpClient::BeginConnect(Ref<String> host, int32_t port, Ref<AsyncCallback> requestCallback,
                                          Ref<Object> state)
{
    if (host.IsNull())
        morlat::corlib::RaiseArgumentNull(u"host");
    Ref<ConnectAsyncResult> pending = morlat::New<ConnectAsyncResult>();
    pending->_host = host;
    pending->_port = port;
    pending->_callback = requestCallback;
    pending->_state = state;
    return StartConnect(pending);
}

Ref<IAsyncResult> TcpClient::BeginConnect(Ref<IPAddress> address, int32_t port,
                                          Ref<AsyncCallback> requestCallback, Ref<Object> state)
{
    if (address.IsNull())
        morlat::corlib::RaiseArgumentNull(u"address");
    Ref<ConnectAsyncResult> pending = morlat::New<ConnectAsyncResult>();
    pending->_address = address;
    pending->_port = port;
    pending->_callback = requestCallback;
    pending->_state = state;
    return StartConnect(pending);
}

void TcpClient::EndConnect(Ref<IAsyncResult> asyncResult)
{
    if (asyncResult.IsNull())
        morlat::corlib::RaiseArgumentNull(u"asyncResult");
    // Any object may implement the interface; only this client's own pending connect will do.
    Object* given = morlat::ObjectOfInterface(asyncResult.Get());
    if (given->GetClass() != ConnectAsyncResult::StaticClass() ||
        static_cast<ConnectAsyncResult*>(given)->_client.Get() != this)
        morlat::corlib::RaiseArgument(
            u"The IAsyncResult object was not returned from the corresponding asynchronous "
            u"method on this class.",
            u"asyncResult");
    auto* pending = static_cast<ConnectAsyncResult*>(given);
    Ref<Object> gate(pending);
    Threading::Monitor::Enter(gate);
    while (!std::atomic_ref<bool>(pending->_completed).load())
        Threading::Monitor::Wait(gate);
    bool ended = pending->_ended;
    pending->_ended = true;
    Threading::Monitor::Exit(gate);
    if (ended)
        morlat::RaiseNew<InvalidOperationException>(
            MORLAT_LITERAL(u"EndConnect can only be called once for each asynchronous operation."));
    if (pending->_error != static_cast<int32_t>(SocketError::Success))
        morlat::system::RaiseSocketError(static_cast<SocketError>(pending->_error));
}

void TcpClient::Connect(Ref<String> hostname, int32_t port)
{
    if (hostname.IsNull())
        morlat::corlib::RaiseArgumentNull(u"hostname");
    if (port < 0 || port > 65535)
        morlat::corlib::RaiseArgumentOutOfRange(u"port",
                                                u"Specified argument was out of the range of valid values.");
    SocketError error = ConnectToHost(OpenClient(), hostname, Ref<IPAddress>(), port);
    if (error != SocketError::Success)
        morlat::system::RaiseSocketError(error);
}

void TcpClient::Connect(Ref<IPAddress> address, int32_t port)
{
    OpenClient().Connect(address, port);
}

Ref<NetworkStream> TcpClient::GetStream()
{
    Socket& socket = OpenClient();
    if (!socket.get_Connected())
        morlat::RaiseNew<InvalidOperationException>(
            MORLAT_LITERAL(u"The operation is not allowed on non-connected sockets."));
    if (_stream.IsNull())
        _stream = morlat::New<NetworkStream>(Ref<Socket>(&socket), true);
    return _stream;
}

void TcpClient::Close()
{
    if (!_stream.IsNull())
        _stream->Close();
    if (!_client.IsNull())
        _client->Close();
    _stream = Ref<NetworkStream>();
    _client = Ref<Socket>();
}

} // namespace System::Net::Sockets

MORLAT_DESCRIBE(System::Net::Sockets::ConnectAsyncResult, r)
{
    r.method("Run", &System::Net::Sockets::ConnectAsyncResult::Run);
}
