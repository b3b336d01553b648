#pragma once
// System.Net.Sockets.TcpClient: a TCP connection made by host name or address, with its
// stream. BeginConnect resolves and connects on the runtime's worker pool and then calls the
// callback there, once; EndConnect, on the caller's thread, waits for that and raises the
// connect's failure as SocketException. Everything else is for one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/AsyncResult.h"
#include "Platform/morlat/system/NetworkStream.h"
#include "Platform/morlat/system/Socket.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Net::Sockets
{

class TcpClient;

// The pending connect of TcpClient.BeginConnect.
class ConnectAsyncResult final : public Object, public IAsyncResult
{
    MORLAT_CLASS(ConnectAsyncResult, Object, "System", "System.Net.Sockets", "TcpClient/ConnectAsyncResult")
    MORLAT_INTERFACES(ConnectAsyncResult, IAsyncResult);
    MORLAT_MEMBERS(ConnectAsyncResult);
    ConnectAsyncResult() = default;

    morlat::Ref<Object> get_AsyncState() override { return _state; }
    bool get_IsCompleted() override;
    bool get_CompletedSynchronously() override { return false; }
    // The pool's work item: connect, publish the outcome, call back.
    void Run(morlat::Ref<Object> unused);

    morlat::Ref<TcpClient> _client;
    morlat::Ref<Socket> _socket;
    morlat::Ref<String> _host; // null when an address was given
    morlat::Ref<IPAddress> _address;
    morlat::Ref<AsyncCallback> _callback;
    morlat::Ref<Object> _state;
    int32_t _port;
    int32_t _error; // a SocketError, read once _completed is set
    bool _completed;
    bool _ended;
};

class TcpClient final : public Object, public IDisposable
{
    MORLAT_CLASS(TcpClient, Object, "System", "System.Net.Sockets", "TcpClient")
    MORLAT_INTERFACES(TcpClient, IDisposable);

    // An IPv4 client.
    TcpClient();
    explicit TcpClient(AddressFamily family);

    // Null after Close.
    morlat::Ref<Socket> get_Client() { return _client; }
    bool get_Connected() { return !_client.IsNull() && _client->get_Connected(); }
    int32_t get_Available();
    int32_t get_ReceiveTimeout();
    void set_ReceiveTimeout(int32_t value);
    int32_t get_SendTimeout();
    void set_SendTimeout(int32_t value);

    morlat::Ref<IAsyncResult> BeginConnect(morlat::Ref<String> host, int32_t port,
                                           morlat::Ref<AsyncCallback> requestCallback,
                                           morlat::Ref<Object> state);
    morlat::Ref<IAsyncResult> BeginConnect(morlat::Ref<IPAddress> address, int32_t port,
                                           morlat::Ref<AsyncCallback> requestCallback,
                                           morlat::Ref<Object> state);
    // ArgumentException for a result of another client, InvalidOperationException the second time.
    void EndConnect(morlat::Ref<IAsyncResult> asyncResult);
    void Connect(morlat::Ref<String> hostname, int32_t port);
    void Connect(morlat::Ref<IPAddress> address, int32_t port);
    // The one stream of the connection; InvalidOperationException when not connected.
    morlat::Ref<NetworkStream> GetStream();
    void Close();
    void Dispose() override { Close(); }

    morlat::Ref<Socket> _client;
    morlat::Ref<NetworkStream> _stream;

private:
    Socket& OpenClient();
    morlat::Ref<IAsyncResult> StartConnect(morlat::Ref<ConnectAsyncResult> pending);
};

} // namespace System::Net::Sockets
