#pragma once
// A script asset: names one managed class by assembly, namespace and class name. Its text (the
// TextAsset base) is not stored with it. Main thread, like every asset.
#include <cstdint>

#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/Mono/TextAsset.h"

struct MonoScriptCache;
#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/strings/String.h"

class MonoScript : public TextAsset
{
public:
    explicit MonoScript(MemLabelIdentifier label) noexcept;
    ~MonoScript() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Loading binds the script to its class; destruction lets go of the class's cache.
    void AfterLoad(int mode) noexcept override;
    void AfterLoadOnLoaderThread() noexcept override;
    void PrepareDestroy() noexcept override;
    const core::string& GetScriptAttributeText() const noexcept override { return m_ClassName; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // Sets the text and the three names, forgets the properties hash and joins the script
    // manager's list of scripts.
    void Init(const core::string& text, const core::string& className, const core::string& namespaze,
              const core::string& assemblyName, bool isEditorScript) noexcept;
    // The names of an existing class, no text.
    void InitFromClass(ScriptingClass* klass) noexcept;
    // Finds the class by its three names and takes the class's cache in place of the old one.
    void Rebuild() noexcept;
    // Null while unbound or when the class is missing.
    ScriptingClass* GetClass() const noexcept;
    // -1 while unbound.
    int32_t GetScriptType() const noexcept;
    MonoScriptCache* GetScriptCache() const noexcept { return m_ScriptCache; }
    // Lets go of the class's cache; the script binds again on its next load.
    void ReleaseScriptCacheReference() noexcept;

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
    MonoScriptCache* m_ScriptCache = nullptr; // a counted reference
    core::string m_ClassName;                 // label "String"
    core::string m_Namespace;                 // label "String"
    core::string m_AssemblyName;              // label "String"
    bool m_IsEditorScript = false;

    static TypeRTTI ms_Type;
};

// Registers MonoScript (115) with its factory.
void RegisterMonoScriptClass() noexcept;

// A new script asset for an existing class, bound to it.
MonoScript* CreateMonoScriptForClass(ScriptingClass* klass) noexcept;
// Over the script manager's list: the first script bound to the class; the first whose class name
// (and, for a name with ".", namespace before its last ".") matches. Null when none.
MonoScript* FindScriptByClass(ScriptingClass* klass) noexcept;
MonoScript* FindScriptByName(const char* name) noexcept;
