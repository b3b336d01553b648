#pragma once
// The engine's transport object as a web connection sees it: an opaque pointer that the connection
// hands back with each event. The web-request core derives its transport from this class; the
// connection only calls the five static entry points, from the threads of its operation queue.
#include <cstdint>

class TransportiPhone
{
public:
    TransportiPhone() = default;
    virtual ~TransportiPhone() = default;
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    // header: the status line and header lines; null when the response was not HTTP.
    static void ReceiveResponse(void* transport, int status, uint32_t expectedLength, const char* header)
    {
        static_cast<TransportiPhone*>(transport)->OnReceiveResponse(status, expectedLength, header);
    }
    static void ReceiveData(void* transport, const void* bytes, uint32_t length, uint32_t expectedLength)
    {
        static_cast<TransportiPhone*>(transport)->OnReceiveData(bytes, length, expectedLength);
    }
    static void ReportUploadProgress(void* transport, int64_t bytesWritten, int64_t bytesExpected)
    {
        static_cast<TransportiPhone*>(transport)->OnUploadProgress(bytesWritten, bytesExpected);
    }
    static void ReportError(void* transport, int32_t code, const char* message)
    {
        static_cast<TransportiPhone*>(transport)->OnError(code, message);
    }
    static void FinishLoading(void* transport)
    {
        static_cast<TransportiPhone*>(transport)->OnFinishLoading();
    }

protected:
    virtual void OnReceiveResponse(int status, uint32_t expectedLength, const char* header) = 0;
    virtual void OnReceiveData(const void* bytes, uint32_t length, uint32_t expectedLength) = 0;
    virtual void OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected) = 0;
    virtual void OnError(int32_t code, const char* message) = 0;
    virtual void OnFinishLoading() = 0;
};
