#pragma once
// The receivers of response bodies and the senders of request bodies. Handlers are shared by the
// script object, the request and its transport: each holder keeps one reference, and the last
// release destroys the handler on whichever thread it happens.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingGCHandle.h"
#include "Runtime/content/WebRequestHeaders.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    virtual size_t ReceiveData(const void* bytes, size_t length) = 0;
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void OnCompleteContentHook() {}
    virtual void CompleteContent() = 0;
    virtual bool CompletesOnMainThread() const { return false; }
    virtual const uint8_t* GetData() const = 0;
    virtual size_t GetCapacity() const = 0;
    virtual size_t GetDataLength() const = 0;
    virtual float GetProgress() const = 0;
    virtual WebError OnStart() { return kWebErrorOK; }
    virtual void OnAbort() {}
    virtual bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    virtual WebError GetResultCode() const { return kWebErrorOK; }
    virtual bool IsBusy() const { return false; }

    // The script object that owns this handler, held strongly while linked; main thread only.
    ScriptingGCHandle& GetManagedWrapperHandle() noexcept { return m_ManagedWrapper; }
    virtual void OnWrapperAttached() {}
    virtual void OnWrapperDetached() {}

    void SetHeadersReceived() noexcept { m_HeadersReceived.store(true, std::memory_order_release); }
    bool HasReceivedHeaders() const noexcept { return m_HeadersReceived.load(std::memory_order_acquire); }
    uint64_t GetBytesReceived() const noexcept { return m_BytesReceived.load(std::memory_order_acquire); }

protected:
    virtual ~DownloadHandler() = default;

    std::atomic<bool> m_HeadersReceived{false};
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_BytesReceived{0};
    ScriptingGCHandle m_ManagedWrapper;
};

class DownloadHandlerBuffer : public DownloadHandler
{
public:
    // The most an announced length reserves up front: the length is the server's word, and a
    // claimed 4 GiB must not allocate it before a byte arrives. Progress still uses the full length.
    static constexpr uint64_t kMaxReserveBytes = 16ull * 1024 * 1024;

    DownloadHandlerBuffer() noexcept : m_Data(kMemWebRequest) {}

    size_t ReceiveData(const void* bytes, size_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { m_Done.store(true, std::memory_order_release); }
    const uint8_t* GetData() const override { return m_Data.data(); }
    size_t GetCapacity() const override { return m_Data.capacity(); }
    size_t GetDataLength() const override { return m_Data.size(); }
    float GetProgress() const override;

    uint64_t GetExpectedLength() const noexcept { return m_ExpectedLength.load(std::memory_order_relaxed); }

protected:
    // Written on the connection's thread; progress is read on the main thread meanwhile, so it
    // reads the counters, never the array itself.
    dynamic_array<uint8_t> m_Data;
    std::atomic<uint64_t> m_ExpectedLength{0};
    std::atomic<uint64_t> m_Reserved{0};
};

class UploadHandler
{
public:
    static constexpr size_t kNoData = 4294967295u;

    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    virtual void Reset() = 0;
    // Bytes copied, 0 once everything was read, kNoData when the handler holds no data.
    virtual size_t ReadData(void* destination, size_t elementSize, size_t count) = 0;
    virtual size_t GetRemainingBytes() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual size_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    virtual void OnBytesSent(uint64_t /*total*/) {}

    // The script object that owns this handler, held strongly while linked; main thread only.
    ScriptingGCHandle& GetManagedWrapperHandle() noexcept { return m_ManagedWrapper; }
    virtual void OnWrapperAttached() {}
    virtual void OnWrapperDetached() {}

    const core::string& GetContentType() const noexcept { return m_ContentType; }
    void SetContentType(const core::string& type) { m_ContentType = type; }

protected:
    virtual ~UploadHandler() = default;

    std::atomic<int32_t> m_RefCount{1};
    core::string m_ContentType{kMemWebRequest};
    ScriptingGCHandle m_ManagedWrapper;
};

class UploadHandlerRaw : public UploadHandler
{
public:
    // Null data makes a handler that holds no data (its reads answer kNoData).
    UploadHandlerRaw(const void* data, size_t size) noexcept;

    void Reset() override { m_Position = 0; }
    size_t ReadData(void* destination, size_t elementSize, size_t count) override;
    size_t GetRemainingBytes() const override
    {
        const size_t position = m_Position.load(std::memory_order_relaxed);
        return position >= m_Size ? 0 : m_Size - position;
    }
    const uint8_t* GetData() const override { return m_Data; }
    size_t GetPosition() const override { return m_Position.load(std::memory_order_relaxed); }
    float GetProgress() const override;

protected:
    ~UploadHandlerRaw() override;

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    // Advanced by the sending worker while progress is read on the main thread.
    std::atomic<size_t> m_Position{0};
};
