#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Mono/RuntimeInitializeOnLoadCalls.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI RuntimeInitializeOnLoadManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* RuntimeInitializeOnLoadManagerFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(RuntimeInitializeOnLoadManager, label)(label);
}
} // namespace

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(assemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(namespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(className, "m_ClassName");
    transfer.Align();
    transfer.Transfer(numOfMethods, "m_NumOfMethods");
    transfer.Transfer(methodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(isVemroClass, "m_IsVemroClass");
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(classIndex, "m_ClassIndex");
    transfer.Transfer(methodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(orderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_AssemblyNames(label), m_NamespaceNames(label), m_ClassInfos(label),
      m_ClassMethodInfos(label), m_BeforeVemroMethodExecutionOrders(label),
      m_AfterVemroMethodExecutionOrders(label), m_BeforeMethodExecutionOrders(label),
      m_AfterMethodExecutionOrders(label)
{
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeVemroMethodExecutionOrders, "m_BeforeVemroMethodExecutionOrders");
    transfer.Transfer(m_AfterVemroMethodExecutionOrders, "m_AfterVemroMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
    transfer.Align();
}

void RuntimeInitializeOnLoadManager::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RuntimeInitializeOnLoadManager::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// No object references: the remap sees only the base part.
void RuntimeInitializeOnLoadManager::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    GlobalGameManager::TransferVirtual(transfer);
}

void RuntimeInitializeOnLoadManager::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RuntimeInitializeOnLoadManager::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RuntimeInitializeOnLoadManager::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterRuntimeInitializeOnLoadManagerClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &RuntimeInitializeOnLoadManagerFactory,
         "RuntimeInitializeOnLoadManager", "", 300, int32_t(sizeof(RuntimeInitializeOnLoadManager)),
         kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<RuntimeInitializeOnLoadManager>(),
        {&RegisterRuntimeInitializeOnLoadCallbacks, nullptr, &UnregisterRuntimeInitializeOnLoadCallbacks}});
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager() noexcept
{
    return static_cast<RuntimeInitializeOnLoadManager*>(
        ManagerTableGet(ManagerContext::kRuntimeInitializeOnLoadManager));
}
