#pragma once
// Receives a response body that is an asset-bundle archive and decodes it while it arrives, so that
// the bundle never sits whole in memory. The body goes into a bundle stream operation; the main
// thread takes the bundle once the body is complete, and takes it only once.
//
// States: 0 constructed, 1 receiving, 2 input complete, 3 bundle taken, -1 failed.
//
// Threads: ReceiveData and CompleteContent run on the connection's callback thread; OnStart on the
// request's worker; GetAssetBundle, and the unload in OnAbort of a taken bundle, on the main thread.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Runtime/content/WebRequestHandlers.h"
#include "Runtime/core/strings/String.h"

class AssetBundle;
class AssetBundleLoadFromStreamAsyncOperation;

class DownloadHandlerAssetBundle : public DownloadHandler
{
public:
    enum State : int32_t
    {
        kStateFailed = -1,
        kStateConstructed = 0,
        kStateReceiving = 1,
        kStateInputComplete = 2,
        kStateBundleTaken = 3,
    };

    // A CRC of 0 checks nothing.
    DownloadHandlerAssetBundle(const core::string& url, uint32_t crc) noexcept;

    size_t ReceiveData(const void* bytes, size_t length) override;
    void ReceiveContentLength(uint64_t /*length*/) override {}
    void CompleteContent() override;
    const uint8_t* GetData() const override { return nullptr; }
    size_t GetCapacity() const override;
    size_t GetDataLength() const override;
    float GetProgress() const override;
    WebError OnStart() override;
    void OnAbort() override;
    bool IsDone() const override;
    WebError GetResultCode() const override;

    // Main thread: the bundle once the input is complete, finishing the load on first call; later
    // calls give the same bundle (or null after a failure).
    AssetBundle* GetAssetBundle() noexcept;
    int32_t GetState() const noexcept { return m_State.load(std::memory_order_acquire); }

protected:
    ~DownloadHandlerAssetBundle() override;

private:
    void ReleaseOperationLocked() noexcept;

    // Owns both references a new operation holds; null once released. The mutex keeps an abort on
    // the main thread from releasing it while the callback thread feeds it.
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    mutable std::mutex m_OperationMutex;
    AssetBundle* m_AssetBundle = nullptr;
    std::atomic<int32_t> m_State{kStateConstructed};
};
