#include "Runtime/content/DownloadHandlerAssetBundle.h"

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const core::string& url, uint32_t crc) noexcept
{
    AssetBundleLoadFromStreamAsyncOperation* operation =
        VEMRO_NEW(AssetBundleLoadFromStreamAsyncOperation, kMemFile)(url);
    operation->SetExpectedCrc(crc);
    m_Operation = operation;
}

DownloadHandlerAssetBundle::~DownloadHandlerAssetBundle()
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    ReleaseOperationLocked();
}

void DownloadHandlerAssetBundle::ReleaseOperationLocked() noexcept
{
    AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    m_Operation = nullptr;
    if (operation == nullptr)
        return;
    operation->Release();
    operation->Release();
}

WebError DownloadHandlerAssetBundle::OnStart()
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    if (operation != nullptr && operation->TryCacheEntry())
    {
        m_State.store(kStateInputComplete, std::memory_order_release);
        return kWebErrorOKCached;
    }
    m_State.store(kStateReceiving, std::memory_order_release);
    return kWebErrorOK;
}

size_t DownloadHandlerAssetBundle::ReceiveData(const void* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    const int32_t state = GetState();
    if (operation == nullptr || m_AssetBundle != nullptr || state == kStateFailed)
        return 0;
    // Past the receiving state the body is of no use, but refusing it would fail the connection.
    if (state != kStateReceiving)
        return length;
    if (!operation->FeedData(bytes, length))
    {
        ErrorString(
            FormatString("Error while downloading Asset Bundle: %s", operation->GetErrorMessage().c_str())
                .c_str());
        m_State.store(kStateFailed, std::memory_order_release);
        return 0;
    }
    m_BytesReceived.fetch_add(length, std::memory_order_acq_rel);
    return length;
}

void DownloadHandlerAssetBundle::CompleteContent()
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    if (operation == nullptr || m_AssetBundle != nullptr || GetState() != kStateReceiving)
        return;
    if (GetBytesReceived() == 0)
    {
        m_State.store(kStateFailed, std::memory_order_release);
        ErrorString("Asset Bundle download is complete, but no data have been received");
        return;
    }
    if (!operation->FinishData())
    {
        ErrorString(
            FormatString("Error while downloading Asset Bundle: %s", operation->GetErrorMessage().c_str())
                .c_str());
        m_State.store(kStateFailed, std::memory_order_release);
        return;
    }
    m_State.store(kStateInputComplete, std::memory_order_release);
}

AssetBundle* DownloadHandlerAssetBundle::GetAssetBundle() noexcept
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    if (operation == nullptr || m_AssetBundle != nullptr || GetState() != kStateInputComplete)
        return m_AssetBundle;
    AssetBundle* bundle = operation->FinishSynchronously();
    if (operation->GetError() != kAssetBundleLoadNoError || bundle == nullptr)
    {
        m_State.store(kStateFailed, std::memory_order_release);
        ErrorString(FormatString("Error while getting Asset Bundle: %s", operation->GetErrorMessage().c_str())
                        .c_str());
        return nullptr;
    }
    m_AssetBundle = bundle;
    m_State.store(kStateBundleTaken, std::memory_order_release);
    return m_AssetBundle;
}

void DownloadHandlerAssetBundle::OnAbort()
{
    if (GetState() == kStateBundleTaken)
        return;
    if (m_AssetBundle != nullptr)
    {
        UnloadAssetBundle(m_AssetBundle, true);
        m_AssetBundle = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    if (m_Operation != nullptr)
        m_Operation->Cancel();
    ReleaseOperationLocked();
}

float DownloadHandlerAssetBundle::GetProgress() const
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    const AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    return operation != nullptr ? operation->GetProgress() : 0.0f;
}

bool DownloadHandlerAssetBundle::IsDone() const
{
    const int32_t state = GetState();
    if (state == kStateInputComplete || state == kStateBundleTaken)
        return true;
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    const AssetBundleLoadFromStreamAsyncOperation* operation = m_Operation;
    return operation != nullptr && operation->IsDone();
}

size_t DownloadHandlerAssetBundle::GetCapacity() const
{
    std::lock_guard<std::mutex> lock(m_OperationMutex);
    return m_Operation != nullptr ? size_t(GetBytesReceived()) : 0;
}

size_t DownloadHandlerAssetBundle::GetDataLength() const
{
    return GetCapacity();
}

WebError DownloadHandlerAssetBundle::GetResultCode() const
{
    return GetState() == kStateFailed && GetBytesReceived() == 0 ? kWebErrorReceivedNoData : kWebErrorOK;
}
