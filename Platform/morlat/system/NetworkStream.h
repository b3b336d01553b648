#pragma once
// System.Net.Sockets.NetworkStream: a stream over a connected socket. Reads wait for data up to
// the socket's receive time-out; a failure (a time-out included) raises IOException around the
// socket's SocketException, as does a write to a peer that has gone away. It cannot seek. Used
// by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Stream.h"
#include "Platform/morlat/system/Socket.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Net::Sockets
{

class NetworkStream final : public IO::Stream
{
    MORLAT_CLASS(NetworkStream, IO::Stream, "System", "System.Net.Sockets", "NetworkStream")

    // The stream closes the socket when it is closed only when it owns it.
    NetworkStream(morlat::Ref<Socket> socket, bool ownsSocket);

    bool get_CanRead() override { return !_socket.IsNull(); }
    bool get_CanSeek() override { return false; }
    bool get_CanWrite() override { return !_socket.IsNull(); }
    bool get_DataAvailable();
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t value) override;
    int32_t get_ReadTimeout();
    void set_ReadTimeout(int32_t value);
    int32_t get_WriteTimeout();
    void set_WriteTimeout(int32_t value);

    int32_t Read(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    void Write(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, IO::SeekOrigin origin) override;
    void SetLength(int64_t value) override;
    void Flush() override {}
    using IO::Stream::Dispose;

    int32_t ReadNative(uint8_t* out, int32_t count) override;
    void WriteNative(const uint8_t* data, int32_t count) override;

    morlat::Ref<Socket> _socket; // null once closed
    bool _ownsSocket;

protected:
    void Dispose(bool disposing) override;

private:
    Socket& OpenSocket();
};

} // namespace System::Net::Sockets
