#include "Runtime/Mono/MonoScript.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferHash128.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"

TypeRTTI MonoScript::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* MonoScriptFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(MonoScript, label)(label);
}

// Files written before scripts named their assembly file kept an identifier of the assembly; the
// engine's and the editor's own had fixed names.
void ConvertOldAssemblyIdentifier(const core::string& identifier, core::string& assemblyName,
                                  core::string& namespaze) noexcept
{
    if (identifier == "Vemro Engine Special")
    {
        assemblyName = "VemroEngine.dll";
        namespaze = "VemroEngine";
    }
    else if (identifier == "Vemro Editor Special")
    {
        assemblyName = "VemroEditor.dll";
        namespaze = "VemroEditor";
    }
    else
    {
        assemblyName = "Assembly - ";
        assemblyName += identifier;
        assemblyName += ".dll";
    }
}
} // namespace

MonoScript::MonoScript(MemLabelIdentifier label) noexcept
    : TextAsset(label), m_ClassName(kMemString), m_Namespace(kMemString), m_AssemblyName(kMemString)
{
}

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer) noexcept
{
    // The text of the base is the editor's business: only the names travel with a build.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kStoredOnly);
    Hash128Field hash{m_PropertiesHash};
    transfer.Transfer(hash, "m_PropertiesHash", kStoredOnly);
    m_PropertiesHash = hash.value;
    transfer.Transfer(m_ClassName, "m_ClassName", kStoredOnly);
    transfer.Align();
    transfer.Transfer(m_Namespace, "m_Namespace", kStoredOnly);
    transfer.Align();
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kStoredOnly);
    transfer.Align();
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kInternalField);
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            core::string identifier(kMemTempAlloc);
            transfer.Transfer(identifier, "m_AssemblyIdentifier");
            ConvertOldAssemblyIdentifier(identifier, m_AssemblyName, m_Namespace);
        }
    }
}

void MonoScript::AfterLoad(int mode) noexcept
{
    TextAsset::AfterLoad(mode);
    if ((mode & 2) == 0)
        Rebuild();
}

void MonoScript::AfterLoadOnLoaderThread() noexcept
{
    TextAsset::AfterLoadOnLoaderThread();
    Rebuild();
}

void MonoScript::PrepareDestroy() noexcept
{
    TextAsset::PrepareDestroy();
    ReleaseScriptCache(m_ScriptCache);
    m_ScriptCache = nullptr;
}

void MonoScript::ReleaseScriptCacheReference() noexcept
{
    ReleaseScriptCache(m_ScriptCache);
    m_ScriptCache = nullptr;
}

void MonoScript::Rebuild() noexcept
{
    ScriptingClass* klass = FindScriptingClass(GetScriptingImages(), m_AssemblyName.c_str(),
                                               m_Namespace.c_str(), m_ClassName.c_str());
    ReleaseScriptCache(m_ScriptCache);
    m_ScriptCache = GetOrCreateScriptCache(klass, GetInstanceID(), m_ExecutionOrder);
    AcquireScriptCache(m_ScriptCache);
}

ScriptingClass* MonoScript::GetClass() const noexcept
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t MonoScript::GetScriptType() const noexcept
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

void MonoScript::InitFromClass(ScriptingClass* klass) noexcept
{
    MorlatImage* image = morlat_class_get_image(klass);
    Init(core::string(), core::string(morlat_class_get_name(klass)),
         core::string(morlat_class_get_namespace(klass)),
         core::string(image != nullptr ? morlat_image_get_name(image) : ""), false);
}

void MonoScript::Init(const core::string& text, const core::string& className, const core::string& namespaze,
                      const core::string& assemblyName, bool isEditorScript) noexcept
{
    SetScriptText(text);
    m_ClassName = className;
    m_Namespace = namespaze;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->RegisterScript(GetInstanceID());
}

core::string MonoScript::GetFullClassName() const noexcept
{
    if (m_Namespace.empty())
        return m_ClassName;
    core::string name(m_Namespace);
    name += ".";
    name += m_ClassName;
    return name;
}

void MonoScript::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MonoScript::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// Names only: no reference to remap.
void MonoScript::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}

void MonoScript::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MonoScript::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MonoScript::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterMonoScriptClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{TextAsset::GetTypeStorage(), &MonoScriptFactory, "MonoScript", "", 115,
                              int32_t(sizeof(MonoScript)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<MonoScript>(),
                             {}});
}

MonoScript* CreateMonoScriptForClass(ScriptingClass* klass) noexcept
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::Produce(MonoScript::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    if (script == nullptr)
        return nullptr;
    ResetNewObject(script, false);
    script->InitFromClass(klass);
    script->AfterLoad(4);
    return script;
}

namespace
{
template <class Accept>
MonoScript* FindScriptWhere(Accept accept) noexcept
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (int32_t id : manager->GetScriptInstanceIDs())
    {
        Object* object = Object::ResolveInstanceID(id);
        if (object == nullptr || object->GetType() != MonoScript::GetTypeStatic())
            continue;
        MonoScript* script = static_cast<MonoScript*>(object);
        if (accept(*script))
            return script;
    }
    return nullptr;
}
} // namespace

MonoScript* FindScriptByClass(ScriptingClass* klass) noexcept
{
    return FindScriptWhere([klass](const MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* FindScriptByName(const char* name) noexcept
{
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr)
        return FindScriptWhere([name](const MonoScript& script)
                               { return script.GetScriptClassName() == name; });
    const core::string namespaze(name, size_t(dot - name));
    const char* className = dot + 1;
    return FindScriptWhere(
        [&](const MonoScript& script)
        { return script.GetScriptClassName() == className && script.GetNameSpace() == namespaze; });
}
