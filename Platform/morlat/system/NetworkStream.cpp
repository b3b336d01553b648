#include "Platform/morlat/system/NetworkStream.h"

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"

namespace System::Net::Sockets
{

using morlat::Array;
using morlat::Ref;

NetworkStream::NetworkStream(Ref<Socket> socket, bool ownsSocket)
{
    if (socket.IsNull())
        morlat::corlib::RaiseArgumentNull(u"socket");
    if (!socket->get_Connected())
        morlat::corlib::RaiseIO(u"The operation is not allowed on non-connected sockets.");
    _socket = socket;
    _ownsSocket = ownsSocket;
}

Socket& NetworkStream::OpenSocket()
{
    if (_socket.IsNull())
        morlat::corlib::RaiseObjectDisposed(u"Cannot access a disposed object.");
    return *_socket.Get();
}

bool NetworkStream::get_DataAvailable()
{
    return OpenSocket().get_Available() > 0;
}

int64_t NetworkStream::get_Length()
{
    morlat::corlib::RaiseNotSupported(u"This stream does not support seek operations.");
}

int64_t NetworkStream::get_Position()
{
    morlat::corlib::RaiseNotSupported(u"This stream does not support seek operations.");
}

void NetworkStream::set_Position(int64_t)
{
    morlat::corlib::RaiseNotSupported(u"This stream does not support seek operations.");
}

int64_t NetworkStream::Seek(int64_t, IO::SeekOrigin)
{
    morlat::corlib::RaiseNotSupported(u"This stream does not support seek operations.");
}

void NetworkStream::SetLength(int64_t)
{
    morlat::corlib::RaiseNotSupported(u"This stream does not support seek operations.");
}

int32_t NetworkStream::get_ReadTimeout()
{
    int32_t value = OpenSocket().get_ReceiveTimeout();
    return value == 0 ? -1 : value;
}

void NetworkStream::set_ReadTimeout(int32_t value)
{
    if (value == 0 || value < -1)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"value", u"Timeout can be only be set to 'System.Threading.Timeout.Infinite' or a value > 0.");
    OpenSocket().set_ReceiveTimeout(value);
}

int32_t NetworkStream::get_WriteTimeout()
{
    int32_t value = OpenSocket().get_SendTimeout();
    return value == 0 ? -1 : value;
}

void NetworkStream::set_WriteTimeout(int32_t value)
{
    if (value == 0 || value < -1)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"value", u"Timeout can be only be set to 'System.Threading.Timeout.Infinite' or a value > 0.");
    OpenSocket().set_SendTimeout(value);
}

int32_t NetworkStream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, count);
    return ReadNative(buffer->Elements() + offset, count);
}

int32_t NetworkStream::ReadNative(uint8_t* out, int32_t count)
{
    Socket& socket = OpenSocket();
    socket.EnsureOpen();
    int error = 0;
    int32_t got = socket.ReceiveNative(out, count, 0, error);
    if (got < 0)
        morlat::system::RaiseSocketStreamError(u"Unable to read data from the transport connection: ", error);
    return got;
}

void NetworkStream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, count);
    WriteNative(buffer->Elements() + offset, count);
}

void NetworkStream::WriteNative(const uint8_t* data, int32_t count)
{
    Socket& socket = OpenSocket();
    socket.EnsureOpen();
    int error = 0;
    if (socket.SendNative(data, count, error) < 0)
        morlat::system::RaiseSocketStreamError(u"Unable to write data to the transport connection: ", error);
}

void NetworkStream::Dispose(bool)
{
    if (!_socket.IsNull() && _ownsSocket)
        _socket->Close();
    _socket = Ref<Socket>();
}

} // namespace System::Net::Sockets
