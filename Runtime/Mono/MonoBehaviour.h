#pragma once
// The behaviour component that runs a managed script. It binds a script asset to one managed
// instance of the script's class (its managed twin), holds a counted reference to the class's
// script cache, and turns the component's life (load, activation, enabling, the update managers,
// destruction) into calls of the script's message methods through the cache's method slots.
//
// Main thread only, except that binding an instance takes the object-registry lock and cache
// references change atomically. Every call into the script can destroy, disable or rebind the
// behaviour, so after each one the caller checks that it is still bound (and enabled) before going
// on. Exceptions of script methods are logged against the behaviour's instance identifier and
// never reach native code.
#include <cstdint>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Behaviour.h"

class MonoScript;
class RenderTexture;

class MonoBehaviour : public Behaviour
{
public:
    explicit MonoBehaviour(MemLabelIdentifier label) noexcept;
    ~MonoBehaviour() noexcept override;

    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    void ResetInContext() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Without a game object the behaviour keeps a name of its own (script objects).
    const char* GetName() const noexcept override;
    void SetName(const char* name) noexcept override;
    bool HasPerObjectTypeTree() const noexcept override { return true; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    uint32_t GetSupportedMessages() noexcept override;
    void WillDestroyComponent() noexcept override;
    void Deactivate(int operation) noexcept override;

    void Update() noexcept override { CallUpdateMethod(kUpdate); }
    void FixedUpdate() noexcept override { CallUpdateMethod(kFixedUpdate); }
    void LateUpdate() noexcept override { CallUpdateMethod(kLateUpdate); }
    void AddToManager() noexcept override;
    void RemoveFromManager() noexcept override;

    // Binding. `instance` is an existing managed object to adopt as the twin; null makes one.
    void SetScript(int32_t scriptInstanceID, MorlatObject* instance = nullptr) noexcept;
    void SetClass(ScriptingClass* klass, MorlatObject* instance = nullptr) noexcept;
    // Cloning: the other behaviour's script, or its class when the script asset is gone.
    void InitializeClassFrom(const MonoBehaviour& other) noexcept;
    bool CanAssignScript(MonoScript* script) const noexcept;
    void RebuildWithClass(ScriptingClass* klass, MorlatObject* instance) noexcept;
    void RebuildInstance(ScriptingClass* klass, MorlatObject* instance, MonoScript* script) noexcept;

    // Calls a parameterless method on the twin, logging an exception against this behaviour;
    // false when it raised one. A method with parameters is not called.
    bool CallMethodInactive(ScriptingMethodPtr method) noexcept;
    // A parameterless method of that name on the script class or its bases; false when there is
    // no cache, class or method.
    bool CallMethodByName(const char* name) noexcept;
    void CallUpdateMethod(int32_t slot) noexcept;
    void CallAwake() noexcept;
    // "Main", then "Start", once. Also the delayed-call callback that runs them after the
    // behaviour was added to the managers; answers 1 there.
    static int RunStartOnce(Object* target, void* userData) noexcept;
    void StartOnce() noexcept;
    // Image filters ("OnRenderImage"): a behaviour with the method filters the picture of the
    // camera on its game object, as opaque and transforms-to-LDR as the method's attributes say.
    void AddImageFilters() noexcept;
    // The filter callback: the first start, then "OnRenderImage" with the textures' managed twins.
    static void RenderImageFilter(void* behaviour, RenderTexture* source,
                                  RenderTexture* destination) noexcept;
    // For script objects about to be unloaded; whether the behaviour is still bound afterwards.
    bool DisableScriptableObject() noexcept;

    core::string GetScriptClassName() const noexcept;
    core::string GetScriptFullClassName() const noexcept;
    ScriptingClass* GetClass() const noexcept;
    // The cache's script type; -1 without a cache.
    int32_t GetScriptType() const noexcept;
    int32_t GetScriptInstanceID() const noexcept { return m_Script; }
    MonoScript* GetScript() const noexcept;
    MonoScriptCache* GetScriptCache() const noexcept { return m_ScriptCache; }
    // The cache's slots, read directly by every dispatch; null while unbound.
    const CachedMethod* GetMethods() const noexcept { return m_Methods; }
    bool HasMethod(int32_t slot) const noexcept
    {
        return m_Methods != nullptr && !m_Methods[slot].method.IsNull();
    }
    // The twin while it still points back at this behaviour, else null.
    MorlatObject* GetInstance() const noexcept;
    bool IsBound() const noexcept { return GetInstance() != nullptr; }

    // Head of the circular list the behaviour's running coroutines link into; the records belong
    // to the coroutine code, which unlinks them before freeing them.
    BehaviourListLinks& GetActiveCoroutines() noexcept { return m_ActiveCoroutines; }

    bool IsAwakeCalled() const noexcept { return m_AwakeCalled != 0; }
    bool DidStart() const noexcept { return m_DidStart != 0; }
    bool IsDestroying() const noexcept { return m_Destroying != 0; }
    int32_t GetGUIEventMask() const noexcept { return m_GUIEventMask; }
    bool GetUseGUILayout() const noexcept { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) noexcept { m_UseGUILayout = use ? 1 : 0; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    // Calls a lifecycle slot if present; false when the method raised.
    bool CallSlot(int32_t slot) noexcept;
    void CallOnDisableAndInternal() noexcept;
    void ReleaseCache() noexcept;
    void UnlinkAllNodes() noexcept;
    void MissingScriptCheck() noexcept;

    int32_t m_Script = 0;                     // 4 bytes: the script asset's instance identifier, "m_Script"
    core::string m_Name;                      // the name without a game object, "m_Name"
    MonoScriptCache* m_ScriptCache = nullptr; // a counted reference
    const CachedMethod* m_Methods = nullptr;
    BehaviourListLinks m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    void* m_GUIState = nullptr; // the GUI layout state, made on first use
    int32_t m_GUIEventMask = 1; // 4 bytes
    uint8_t m_AwakeCalled = 0;  // 1 byte each
    uint8_t m_DidStart = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_Destroying = 0;
    void* m_AudioCustomFilter = nullptr;

    static TypeRTTI ms_Type;
};

// Registers MonoBehaviour (class ID 114) with its factory, its message handlers and the field
// renamings of its converting reads.
void RegisterMonoBehaviourClass() noexcept;
