#pragma once
// A script asset: names one managed class by assembly, namespace and class name. Its text (the
// TextAsset base) is not stored with it. Main thread, like every asset.
#include <cstdint>

#include "Runtime/Mono/TextAsset.h"
#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/strings/String.h"

class MonoScript : public TextAsset
{
public:
    explicit MonoScript(MemLabelIdentifier label) noexcept;
    ~MonoScript() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const core::string& GetScriptAttributeText() const noexcept override { return m_ClassName; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // Sets the text and the three names and forgets the properties hash.
    void Init(const core::string& text, const core::string& className, const core::string& namespaze,
              const core::string& assemblyName, bool isEditorScript) noexcept;

    const core::string& GetScriptClassName() const noexcept { return m_ClassName; }
    const core::string& GetNameSpace() const noexcept { return m_Namespace; }
    const core::string& GetAssemblyName() const noexcept { return m_AssemblyName; }
    bool IsEditorScript() const noexcept { return m_IsEditorScript; }
    int32_t GetExecutionOrder() const noexcept { return m_ExecutionOrder; }
    // "Namespace.Class", or the class name alone without a namespace.
    core::string GetFullClassName() const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    core::string m_ClassName;    // label "String"
    core::string m_Namespace;    // label "String"
    core::string m_AssemblyName; // label "String"
    bool m_IsEditorScript = false;

    static TypeRTTI ms_Type;
};

// Registers MonoScript (115) with its factory.
void RegisterMonoScriptClass() noexcept;
