#include "Runtime/Mono/MonoManager.h"

#include <algorithm>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI MonoManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* MonoManagerFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(MonoManager, label)(label);
}
} // namespace

ScriptingManager::ScriptingManager(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_Scripts(label)
{
}

void ScriptingManager::RegisterScript(int32_t instanceID) noexcept
{
    auto it = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), instanceID);
    if (it == m_Scripts.end() || *it != instanceID)
        m_Scripts.insert(it, instanceID);
}

MonoManager::MonoManager(MemLabelIdentifier label) noexcept
    : ScriptingManager(label), m_AssemblyNames(label), m_AssemblyImages(label)
{
}

MonoManager::~MonoManager() noexcept
{
    SetStackTraceProvider(nullptr);
    // The tables this manager filled go with it, while the engine's memory is still there to
    // take them back.
    ScriptingNativeTypeTables& tables = GetScriptingNativeTypeTables();
    tables.classByTypeIndex.clear_dealloc();
    tables.nativeTypeByClass.clear_dealloc();
    ReleaseCoreScriptingClasses();
}

// The stored form keeps the script list as persistent pointers; in memory it is the sorted list of
// instance identifiers that the script lookups search.
template <class TransferFunction>
void MonoManager::TransferScripts(TransferFunction& transfer) noexcept
{
    TransferSet<PPtr<MonoScript>> scripts;
    if constexpr (!TransferFunction::IsReading())
    {
        for (int32_t id : m_Scripts)
            scripts.push_back(PPtr<MonoScript>(id));
    }
    transfer.Transfer(scripts, "m_Scripts");
    if constexpr (TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        m_Scripts.clear();
        for (const PPtr<MonoScript>& script : scripts)
            RegisterScript(script.GetInstanceID());
    }
}

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    TransferScripts(transfer);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

void MonoManager::AfterLoad(int mode) noexcept
{
    GlobalGameManager::AfterLoad(mode);

    m_AssemblyImages.resize_initialized(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        m_AssemblyImages[i] = nullptr;
        if (m_AssemblyNames[i].empty())
            continue;
        MorlatAssembly* assembly =
            morlat_domain_assembly_open(morlat_domain_get(), m_AssemblyNames[i].c_str());
        m_AssemblyImages[i] = assembly != nullptr ? morlat_assembly_get_image(assembly) : nullptr;
    }

    // Managed exceptions nobody catches reach the engine's log from here on.
    ScriptingMethodPtr catcher = FindScriptingMethod(GetAssemblyImages(), "VemroEngine.dll", "VemroEngine",
                                                     "UnhandledExceptionHandler", "RegisterUECatcher");
    if (!catcher.IsNull())
    {
        ScriptingInvocation invocation(catcher);
        invocation.Invoke();
    }

    GetScriptingDomainSetupCallbacks().Invoke();
    // The first domain has no record yet: building it registers its rebuild for later ones.
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    MorlatImage* engineImage = core.object != nullptr ? morlat_class_get_image(core.object) : nullptr;
    FillCommonScriptingClasses(engineImage);
    // Script fields find their converters by class: the sets need the classes just looked up.
    CreateScriptFieldConverterSets();

    BuildScriptingNativeTypeTables(GetAssemblyImages(), GetScriptingNativeTypeTables());
    SetStackTraceProvider(&ExtractScriptStackTrace);
    GetGlobalCallbacks().managedDomainSetUp.Invoke();
    // Method handles cached per class belong to the old domain.
    GetGlobalCallbacks().lazyScriptCacheClear.Invoke();
}

int32_t MonoManager::GetAssemblyIndexFromImage(ScriptingImage* image) const noexcept
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return int32_t(i);
    return -1;
}

ScriptingImage* MonoManager::GetAssemblyImage(int32_t index) const noexcept
{
    return index >= 0 && size_t(index) < m_AssemblyImages.size() ? m_AssemblyImages[size_t(index)] : nullptr;
}

void MonoManager::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MonoManager::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// Only the script list refers to other objects.
void MonoManager::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    GlobalGameManager::TransferVirtual(transfer);
    TransferScripts(transfer);
}

void MonoManager::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MonoManager::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MonoManager::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
// The managed API's own listeners re-apply what they drive; a managed exception is logged.
void SendReapplyDrivenPropertiesToScripts(UI::RectTransform& rectTransform)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    const ScriptingMethodPtr method = GetCoreScriptingClasses().sendReapplyDrivenProperties;
    if (method.IsNull())
        return;
    MorlatObject* twin = GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), &rectTransform);
    if (twin == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(twin);
    invocation.Invoke();
}
} // namespace

void RegisterMonoManagerClass() noexcept
{
    SetRectTransformReapplyHook(&SendReapplyDrivenPropertiesToScripts);
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &MonoManagerFactory, "MonoManager", "", 116,
         int32_t(sizeof(MonoManager)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<MonoManager>(),
        {}});
}

MonoManager* GetMonoManagerPtr() noexcept
{
    return static_cast<MonoManager*>(ManagerTableGet(ManagerContext::kMonoManager));
}

ScriptingImageList GetScriptingImages() noexcept
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetAssemblyImages() : ScriptingImageList();
}
