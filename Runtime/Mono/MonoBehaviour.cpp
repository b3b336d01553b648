#include "Runtime/Mono/MonoBehaviour.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/GameObjectCreation.h"
#include "Runtime/Mono/MonoBehaviourMessages.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/ObjectCloning.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI MonoBehaviour::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
constexpr int kBehaviourBindingErrorMode = kError;
constexpr int kBehaviourWarningMode = kScriptingWarning;

// Start runs in the first delayed-call pass of any kind after the behaviour joined the managers,
// ahead of every call queued for the same pass.
constexpr int32_t kStartCallModes = DelayedCallManager::kRunFixedFrameRate |
                                    DelayedCallManager::kRunDynamicFrameRate |
                                    DelayedCallManager::kRunStartupFrame;
constexpr float kStartCallTime = -10.0f;

// The execution-order bucket of the update managers.
int32_t ExecutionOrderOf(const MonoScriptCache* cache) noexcept
{
    return cache != nullptr ? cache->executionOrder : 0;
}

MonoScript* ResolveScript(int32_t instanceID) noexcept
{
    Object* object = Object::ResolveInstanceID(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(MonoScript::GetTypeStatic()))
        return nullptr;
    return static_cast<MonoScript*>(object);
}

Object* ProduceMonoBehaviour(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(MonoBehaviour, label)(label);
}
} // namespace

MonoBehaviour::MonoBehaviour(MemLabelIdentifier label) noexcept
    : Behaviour(label), m_Name(kMemString), m_UpdateNode(this), m_FixedUpdateNode(this),
      m_LateUpdateNode(this), m_GUINode(this), m_RenderObjectNode(this)
{
    m_ActiveCoroutines.MakeEmptyHead();
}

MonoBehaviour::~MonoBehaviour() noexcept
{
    // Records still linked here would point at freed memory: they leave the list, and the
    // coroutine code frees them when their handles go.
    while (!m_ActiveCoroutines.IsEmptyHead())
        m_ActiveCoroutines.next->RemoveFromList();
    ReleaseCache();
}

// ---------------------------------------------------------------------------------------------
// Queries

MorlatObject* MonoBehaviour::GetInstance() const noexcept
{
    MorlatObject* twin = GetLiveManagedTwin(const_cast<MonoBehaviour*>(this));
    if (twin == nullptr || ScriptingObjectGetCachedPtr(twin) != this)
        return nullptr;
    return twin;
}

MonoScript* MonoBehaviour::GetScript() const noexcept
{
    return ResolveScript(m_Script);
}

ScriptingClass* MonoBehaviour::GetClass() const noexcept
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t MonoBehaviour::GetScriptType() const noexcept
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

core::string MonoBehaviour::GetScriptClassName() const noexcept
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    if (ScriptingClass* klass = GetClass())
        return core::string(morlat_class_get_name(klass));
    return core::string();
}

core::string MonoBehaviour::GetScriptFullClassName() const noexcept
{
    if (MonoScript* script = GetScript())
        return script->GetFullClassName();
    if (ScriptingClass* klass = GetClass())
    {
        const char* namespaze = morlat_class_get_namespace(klass);
        core::string name;
        if (namespaze != nullptr && namespaze[0] != '\0')
        {
            name = namespaze;
            name += ".";
        }
        name += morlat_class_get_name(klass);
        return name;
    }
    return core::string();
}

const char* MonoBehaviour::GetName() const noexcept
{
    if (GameObject* owner = GetGameObjectPtr())
        return owner->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name) noexcept
{
    if (GameObject* owner = GetGameObjectPtr())
    {
        owner->SetName(name);
        return;
    }
    m_Name = name != nullptr ? name : "";
}

// ---------------------------------------------------------------------------------------------
// Binding

bool MonoBehaviour::CanAssignScript(MonoScript* script) const noexcept
{
    if (script == nullptr)
        return true;
    const int32_t type = script->GetScriptType();
    if (GetGameObjectPtr() != nullptr)
        return !IsScriptableObjectScriptType(type);
    if (m_Script == 0)
        return true;
    if (IsScriptableObjectScriptType(GetScriptType()))
        return type != kScriptTypeMonoBehaviourDerived;
    return !IsScriptableObjectScriptType(type);
}

void MonoBehaviour::SetScript(int32_t scriptInstanceID, MorlatObject* instance) noexcept
{
    if (scriptInstanceID == m_Script)
    {
        MissingScriptCheck();
        return;
    }
    MonoScript* script = ResolveScript(scriptInstanceID);
    if (CanAssignScript(script))
        m_Script = scriptInstanceID;
    else
    {
        m_Script = 0;
        // The refused script lets go of its class; it binds again on its next load.
        if (script != nullptr)
            script->ReleaseScriptCacheReference();
    }
    MonoScript* bound = ResolveScript(m_Script);
    RebuildWithClass(bound != nullptr ? bound->GetClass() : nullptr, instance);
}

void MonoBehaviour::SetClass(ScriptingClass* klass, MorlatObject* instance) noexcept
{
    if (klass == nullptr)
    {
        MissingScriptCheck();
        return;
    }
    if (MonoScript* script = FindScriptByClass(klass))
    {
        const int32_t type = script->GetScriptType();
        ScriptingClass* scriptClass = script->GetClass();
        if (scriptClass != nullptr &&
            (type == kScriptTypeMonoBehaviourDerived || IsScriptableObjectScriptType(type)))
        {
            SetScript(script->GetInstanceID(), instance);
            return;
        }
        const char* format =
            scriptClass != nullptr
                ? "Instance of %s couldn't be created. The the script class needs to derive from "
                  "ScriptableObject."
                : "Instance of %s couldn't be created. All script needs to successfully compile first!";
        LogMessage(FormatString(format, morlat_class_get_name(klass)).c_str(), 0, "", __LINE__,
                   kBehaviourBindingErrorMode, 0, 0, nullptr);
    }
    RebuildWithClass(klass, instance);
}

void MonoBehaviour::InitializeClassFrom(const MonoBehaviour& other) noexcept
{
    if (ResolveScript(other.m_Script) != nullptr)
        SetScript(other.m_Script, nullptr);
    else
        SetClass(other.GetClass(), nullptr);
}

void MonoBehaviour::RebuildWithClass(ScriptingClass* klass, MorlatObject* instance) noexcept
{
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildInstance(klass, instance, ResolveScript(m_Script));
    if (wasAdded)
        AddToManager();
}

void MonoBehaviour::RebuildInstance(ScriptingClass* klass, MorlatObject* instance,
                                    MonoScript* script) noexcept
{
    if (IsBound())
        SetManagedTwin(nullptr);
    m_Methods = nullptr;
    ReleaseCache();

    MonoScriptCache* cache = script != nullptr ? GetOrCreateScriptCache(script->GetClass(), GetInstanceID(),
                                                                        script->GetExecutionOrder())
                                               : GetOrCreateScriptCache(klass, GetInstanceID(), 0);
    if (cache == nullptr)
        return;
    AcquireScriptCache(cache);
    m_ScriptCache = cache;

    const int32_t type = cache->scriptType;
    const bool usable = type == kScriptTypeMonoBehaviourDerived || IsScriptableObjectScriptType(type);
    if (IsWorldPlaying() && !usable)
    {
        const char* format = GetScriptTypeMessageFormat(type);
        if (format != nullptr && format[0] != '\0')
            LogMessage(FormatString(format, GetScriptFullClassName().c_str()).c_str(), 0, "", __LINE__,
                       kBehaviourWarningMode, GetInstanceID(), 0, nullptr);
    }
    if (!usable || (IsScriptableObjectScriptType(type) && GetGameObjectPtr() != nullptr))
        return;
    m_Methods = cache->methods.data();

    if (instance != nullptr)
    {
        BindManagedTwin(instance, this);
        return;
    }
    // Allocated and bound before the constructor runs, so a constructor that reaches the engine
    // already finds its native object.
    MorlatObject* created = CreateManagedWrapperForClass(cache->klass, this);
    if (created == nullptr)
    {
        if (IsWorldPlaying())
            LogMessage(FormatString("The script behaviour '%s' could not be instantiated!",
                                    GetScriptFullClassName().c_str())
                           .c_str(),
                       0, "", __LINE__, kBehaviourWarningMode, GetInstanceID(), 0, nullptr);
        return;
    }
    MorlatException* exception = nullptr;
    morlat_runtime_object_init_exception(created, &exception);
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID(), nullptr);
}

void MonoBehaviour::MissingScriptCheck() noexcept
{
    if ((m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr) || !IsWorldPlaying())
        return;
    GameObject* owner = GetGameObjectPtr();
    const char* name = owner != nullptr && owner->GetName() != nullptr && owner->GetName()[0] != '\0'
                           ? owner->GetName()
                           : "<null>";
    LogMessage(
        FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", name).c_str(),
        0, "", __LINE__, kBehaviourWarningMode, GetInstanceID(), 0, nullptr);
}

void MonoBehaviour::ReleaseCache() noexcept
{
    m_Methods = nullptr;
    if (m_ScriptCache == nullptr)
        return;
    MonoScriptCache* cache = m_ScriptCache;
    m_ScriptCache = nullptr;
    ReleaseScriptCache(cache);
}

// ---------------------------------------------------------------------------------------------
// Calls

bool MonoBehaviour::CallMethodInactive(ScriptingMethodPtr method) noexcept
{
    MorlatObject* twin = GetInstance();
    if (twin == nullptr || method.IsNull() || morlat_method_get_param_count(method.method) != 0)
        return true;
    ScriptingInvocation invocation(twin, method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    MorlatException* exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

bool MonoBehaviour::CallMethodByName(const char* name) noexcept
{
    ScriptingClass* klass = GetClass();
    if (klass == nullptr || name == nullptr)
        return false;
    MorlatMethod* method = FindMethodInClassHierarchy(klass, name, -1, kSearchRejectParameters);
    if (method == nullptr)
        return false;
    ScriptingMethodPtr pointer;
    pointer.method = method;
    CallMethodInactive(pointer);
    return true;
}

bool MonoBehaviour::CallSlot(int32_t slot) noexcept
{
    if (!HasMethod(slot))
        return true;
    return CallMethodInactive(m_Methods[slot].method);
}

void MonoBehaviour::CallOnDisableAndInternal() noexcept
{
    CallSlot(kOnDisable);
    if (IsBound())
        CallSlot(kOnDisableInternal);
}

// ---------------------------------------------------------------------------------------------
// Image filters

namespace
{
Camera* GetCameraOfGameObject(const MonoBehaviour& behaviour) noexcept
{
    GameObject* owner = behaviour.GetGameObjectPtr();
    return owner != nullptr ? owner->QueryComponent<Camera>() : nullptr;
}

// The camera orders filters by the component's place on the game object, so the entry carries the
// behaviour as a component.
ImageFilterEntry FilterEntryOf(MonoBehaviour& behaviour, uint8_t transformsToLDR, uint8_t opaque) noexcept
{
    return ImageFilterEntry{static_cast<Vemro::Component*>(&behaviour), &MonoBehaviour::RenderImageFilter,
                            transformsToLDR, opaque};
}

// Attribute classes the engine assembly may lack: then no method carries them.
uint8_t MethodCarries(const CachedMethod& method, ScriptingClass* attribute) noexcept
{
    return attribute != nullptr && morlat_method_has_attribute(method.method.method, attribute) ? 1 : 0;
}

// A camera made after its behaviours: each active and enabled one that filters joins its lists.
void AddImageFiltersOfGameObject(Camera& camera) noexcept
{
    GameObject* owner = camera.GetGameObjectPtr();
    if (owner == nullptr)
        return;
    for (size_t i = 0; i < owner->GetComponentCount(); ++i)
    {
        Vemro::Component* component = owner->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(component);
        if (behaviour->IsActive() && behaviour->GetEnabled())
            behaviour->AddImageFilters();
    }
}
} // namespace

void MonoBehaviour::AddImageFilters() noexcept
{
    if (!IsBound() || !HasMethod(kRenderImageFilter))
        return;
    Camera* camera = GetCameraOfGameObject(*this);
    if (camera == nullptr)
        return;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const CachedMethod& method = m_Methods[kRenderImageFilter];
    camera->AddImageFilter(FilterEntryOf(*this, MethodCarries(method, core.imageEffectTransformsToLDR),
                                         MethodCarries(method, core.imageEffectOpaque)));
}

void MonoBehaviour::RenderImageFilter(void* userData, RenderTexture* source,
                                      RenderTexture* destination) noexcept
{
    auto* behaviour = static_cast<MonoBehaviour*>(static_cast<Vemro::Component*>(userData));
    if (behaviour == nullptr || !behaviour->IsBound())
        return;
    if (!behaviour->m_DidStart)
    {
        behaviour->StartOnce();
        if (!behaviour->IsBound())
            return;
    }
    if (!behaviour->HasMethod(kRenderImageFilter))
        return;
    const ScriptingNativeTypeTables& tables = GetScriptingNativeTypeTables();
    ScriptingInvocation invocation(behaviour->GetInstance(), behaviour->m_Methods[kRenderImageFilter].method);
    invocation.AddObject(source != nullptr ? GetOrCreateManagedWrapper(tables, source) : nullptr);
    invocation.AddObject(destination != nullptr ? GetOrCreateManagedWrapper(tables, destination) : nullptr);
    invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
    MorlatException* exception = nullptr;
    invocation.Invoke(&exception);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void MonoBehaviour::CallAwake() noexcept
{
    m_AwakeCalled = 1;
    CallSlot(kInternalAwake);
    if (!IsBound())
        return;
    if (!CallSlot(kAwake) && IsBound())
        SetEnabled(false);
}

void MonoBehaviour::AddToManager() noexcept
{
    if (!IsBound())
        return;
    if (HasMethod(kCoroutineStart) || HasMethod(kCoroutineMain))
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CallDelayed(&MonoBehaviour::RunStartOnce, GetInstanceID(), kStartCallTime, nullptr, 0.0f,
                               nullptr, kStartCallModes);
    const int32_t order = ExecutionOrderOf(m_ScriptCache);
    if (HasMethod(kUpdate))
        if (BehaviourManager* manager = GetBehaviourManager())
            manager->AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kFixedUpdate))
        if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
            manager->AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kLateUpdate))
        if (LateBehaviourManager* manager = GetLateBehaviourManager())
            manager->AddBehaviour(m_LateUpdateNode, order);

    if (!m_AwakeCalled)
    {
        CallAwake();
        if (!IsBound() || !GetEnabled())
            return;
    }
    if (HasMethod(kOnEnable) && IsActive())
    {
        CallSlot(kOnEnable);
        if (!IsBound() || !GetEnabled())
            return;
    }
    AddImageFilters();
}

void MonoBehaviour::RemoveFromManager() noexcept
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    if (!IsBound())
        return;
    if (HasMethod(kRenderImageFilter))
        if (Camera* camera = GetCameraOfGameObject(*this))
            camera->RemoveImageFilter(FilterEntryOf(*this, 0, 0));
    if (m_AwakeCalled)
        CallOnDisableAndInternal();
    if (IsBound() && (HasMethod(kCoroutineStart) || HasMethod(kCoroutineMain)))
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CancelCallDelayed(GetInstanceID(), &MonoBehaviour::RunStartOnce, nullptr, nullptr);
}

void MonoBehaviour::AfterLoad(int mode) noexcept
{
    GameObject* owner = GetGameObjectPtr();
    if (owner != nullptr)
        owner->SetSupportedMessagesDirty();
    if (!IsBound())
    {
        Behaviour::AfterLoad(mode);
        return;
    }
    const bool active = owner != nullptr && owner->IsActive();
    if ((mode & kAfterLoadAnimated) != 0 && active)
    {
        CallSlot(kOnDidApplyAnimationProperties);
        if (!IsBound())
            return;
    }
    if (GetEnabled() && active)
    {
        Behaviour::AfterLoad(mode);
        return;
    }
    const bool scriptObject = IsScriptableObjectScriptType(GetScriptType());
    const bool awakeWasCalled = m_AwakeCalled != 0;
    if (!awakeWasCalled && (active || scriptObject))
    {
        CallAwake();
        if (!IsBound())
            return;
    }
    if (scriptObject && !awakeWasCalled)
    {
        CallSlot(kOnEnable);
        if (!IsBound())
            return;
    }
    Behaviour::AfterLoad(mode);
}

void MonoBehaviour::ResetInContext() noexcept
{
    if (IsBound() && !IsWorldPlaying())
        CallMethodByName("Reset");
}

void MonoBehaviour::WillDestroyComponent() noexcept
{
    if (m_Destroying)
    {
        LogMessage(
            "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
            0, "", __LINE__, kBehaviourBindingErrorMode, 0, 0, nullptr);
        return;
    }
    m_Destroying = 1;
    if (!IsBound() || !m_AwakeCalled)
        return;
    if (IsScriptableObjectScriptType(GetScriptType()))
        CallOnDisableAndInternal();
    if (IsBound())
        CallSlot(kOnDestroy);
}

void MonoBehaviour::UnlinkAllNodes() noexcept
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void MonoBehaviour::PrepareDestroy() noexcept
{
    UnlinkAllNodes();
    m_AudioCustomFilter = nullptr;
    ReleaseCache();
}

void MonoBehaviour::Deactivate(int operation) noexcept
{
    StopAllCoroutinesOfBehaviour(*this);
    Behaviour::Deactivate(operation);
}

bool MonoBehaviour::DisableScriptableObject() noexcept
{
    // A script object made from its class has no script asset but still hears of its unloading.
    if (GetInstance() == nullptr || GetClass() == nullptr)
        return true;
    if (IsScriptableObjectScriptType(GetScriptType()))
        CallOnDisableAndInternal();
    return IsBound();
}

int MonoBehaviour::RunStartOnce(Object* target, void*) noexcept
{
    if (target != nullptr && target->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        static_cast<MonoBehaviour*>(target)->StartOnce();
    return 1;
}

void MonoBehaviour::StartOnce() noexcept
{
    if (m_DidStart)
        return;
    m_DidStart = 1;
    if (HasMethod(kCoroutineMain))
        CallMethodAndStartCoroutine(*this, m_Methods[kCoroutineMain].method, nullptr);
    if (HasMethod(kCoroutineStart))
        CallMethodAndStartCoroutine(*this, m_Methods[kCoroutineStart].method, nullptr);
}

void MonoBehaviour::CallUpdateMethod(int32_t slot) noexcept
{
    // Every frame for every behaviour: the twin is looked up once unless Start ran in between.
    MorlatObject* twin = GetInstance();
    if (twin == nullptr)
        return;
    if (!m_DidStart)
    {
        StartOnce();
        twin = GetInstance();
        if (twin == nullptr)
            return;
    }
    if (!HasMethod(slot) || !IsActive())
        return;
    ScriptingInvocation invocation(twin, m_Methods[slot].method);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    MorlatException* exception = nullptr;
    invocation.Invoke(&exception);
}

uint32_t MonoBehaviour::GetSupportedMessages() noexcept
{
    return GetSupportedMessagesOfBehaviour(*this);
}

// ---------------------------------------------------------------------------------------------
// Serialization

template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer) noexcept
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script(m_Script);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Only a remap that writes its results back changes the pointer.
        transfer.Transfer(script, "m_Script", 0);
        if (script.GetInstanceID() != m_Script)
            SetScript(script.GetInstanceID(), nullptr);
    }
    else
    {
        transfer.Transfer(script, "m_Script", 0);
        transfer.Transfer(m_Name, "m_Name", kInternalField);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            SetScript(script.GetInstanceID(), nullptr);
    }
    // The script's own fields follow the fixed ones, read into the twin the binding just made; an
    // unbound behaviour (missing or refused script) stores none.
    MorlatObject* instance = GetInstance();
    if (instance != nullptr && GetClass() != nullptr)
        TransferScriptInstance(transfer, instance, GetClass(), m_ScriptCache);
}

void MonoBehaviour::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MonoBehaviour::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MonoBehaviour::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MonoBehaviour::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    transfer.BeginTransfer("Base", "MonoBehaviour", this, 0);
    Transfer(transfer);
    transfer.EndTransfer();
}
void MonoBehaviour::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MonoBehaviour::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

template void MonoBehaviour::Transfer(BinaryStreamWriter&) noexcept;
template void MonoBehaviour::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void MonoBehaviour::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void MonoBehaviour::Transfer(PPtrRemapTransfer&) noexcept;
template void MonoBehaviour::Transfer(TypeTreeGenerator&) noexcept;
template void MonoBehaviour::Transfer(TypeCheckedReader&) noexcept;

namespace
{
void InitializeMonoBehaviourClass()
{
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterAllowNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    RegisterMonoBehaviourMessageHandlers();
}
} // namespace

namespace
{
void SetUpClonedBehaviour(Object& clone, const Object& source)
{
    if (clone.IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        static_cast<MonoBehaviour&>(clone).InitializeClassFrom(static_cast<const MonoBehaviour&>(source));
}
} // namespace

void RegisterMonoBehaviourClass() noexcept
{
    SetCloneScriptSetUp(&SetUpClonedBehaviour);
    InstallComponentScriptHooks();
    SetCameraScriptImageFiltersHook(&AddImageFiltersOfGameObject);
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Behaviour::GetTypeStorage(), &ProduceMonoBehaviour, "MonoBehaviour", "", 114,
                              int32_t(sizeof(MonoBehaviour)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<MonoBehaviour>(),
                             {&InitializeMonoBehaviourClass, nullptr, nullptr}});
}
