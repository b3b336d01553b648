#pragma once
// The managed static methods the build asks to run once when the game starts, before the first
// scene wakes up or after it has loaded, as tables of names and indices. Table slot 19.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    struct ClassInfo
    {
        int32_t assemblyNameIndex = 0; // into the assembly names
        int32_t namespaceIndex = 0;    // into the namespace names
        core::string className;
        int32_t numOfMethods = 0;
        int32_t methodIndex = 0;
        bool isVemroClass = false; // the class belongs to the engine

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer) noexcept;
        static const char* GetTypeString() noexcept { return "ClassInfo"; }
    };

    struct ClassMethodInfo
    {
        int32_t classIndex = 0; // into the class infos
        core::string methodName;
        int32_t orderNumber = 0;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer) noexcept;
        static const char* GetTypeString() noexcept { return "ClassMethodInfo"; }
    };

    explicit RuntimeInitializeOnLoadManager(MemLabelIdentifier label) noexcept;
    ~RuntimeInitializeOnLoadManager() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    const dynamic_array<core::string>& GetAssemblyNames() const noexcept { return m_AssemblyNames; }
    const dynamic_array<core::string>& GetNamespaceNames() const noexcept { return m_NamespaceNames; }
    const dynamic_array<ClassInfo>& GetClassInfos() const noexcept { return m_ClassInfos; }
    const dynamic_array<ClassMethodInfo>& GetClassMethodInfos() const noexcept { return m_ClassMethodInfos; }
    // Indices into the method infos, in running order.
    const dynamic_array<int32_t>& GetBeforeVemroMethodExecutionOrders() const noexcept
    {
        return m_BeforeVemroMethodExecutionOrders;
    }
    const dynamic_array<int32_t>& GetAfterVemroMethodExecutionOrders() const noexcept
    {
        return m_AfterVemroMethodExecutionOrders;
    }
    const dynamic_array<int32_t>& GetBeforeMethodExecutionOrders() const noexcept
    {
        return m_BeforeMethodExecutionOrders;
    }
    const dynamic_array<int32_t>& GetAfterMethodExecutionOrders() const noexcept
    {
        return m_AfterMethodExecutionOrders;
    }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<ClassInfo> m_ClassInfos;
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos;
    dynamic_array<int32_t> m_BeforeVemroMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterVemroMethodExecutionOrders;
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterMethodExecutionOrders;

    static TypeRTTI ms_Type;
};

// Registers RuntimeInitializeOnLoadManager (300) with its factory.
void RegisterRuntimeInitializeOnLoadManagerClass() noexcept;
// The manager in table slot 19, or null before the global managers are loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager() noexcept;
