#include "Runtime/player/ComponentRules.h"

#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"

namespace
{
// Requiring class, required class: the source list, entries for classes that are never
// registered included (they are skipped).
const char* const kRequiredComponentPairs[][2] = {
    {"BillboardRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Halo", "Transform"},
    {"MeshFilter", "Transform"},
    {"SkinnedMeshRenderer", "Transform"},
    {"Renderer", "Transform"},
    {"TrailRenderer", "Transform"},
    {"LineRenderer", "Transform"},
    {"MeshRenderer", "Transform"},
    {"GUIElement", "Transform"},
    {"GUITexture", "Transform"},
    {"Light", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"SortingGroup", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"Rigidbody", "Transform"},
    {"Collider", "Transform"},
    {"BoxCollider", "Transform"},
    {"SphereCollider", "Transform"},
    {"MeshCollider", "Transform"},
    {"CapsuleCollider", "Transform"},
    {"CharacterController", "Transform"},
    {"Rigidbody2D", "Transform"},
    {"Collider2D", "Transform"},
    {"CircleCollider2D", "Transform"},
    {"BoxCollider2D", "Transform"},
    {"EdgeCollider2D", "Transform"},
    {"CapsuleCollider2D", "Transform"},
    {"CompositeCollider2D", "Transform"},
    {"PolygonCollider2D", "Transform"},
    {"Joint2D", "Transform"},
    {"AnchoredJoint2D", "Transform"},
    {"SpringJoint2D", "Transform"},
    {"DistanceJoint2D", "Transform"},
    {"FrictionJoint2D", "Transform"},
    {"HingeJoint2D", "Transform"},
    {"RelativeJoint2D", "Transform"},
    {"SliderJoint2D", "Transform"},
    {"TargetJoint2D", "Transform"},
    {"FixedJoint2D", "Transform"},
    {"WheelJoint2D", "Transform"},
    {"WheelCollider", "Transform"},
    {"Cloth", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"TextMesh", "Transform"},
    {"TerrainCollider", "Transform"},
    {"VideoPlayer", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"ParticleRenderer", "Transform"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"CompositeCollider2D", "Rigidbody2D"},
    {"Joint2D", "Rigidbody2D"},
    {"AnchoredJoint2D", "Rigidbody2D"},
    {"SpringJoint2D", "Rigidbody2D"},
    {"DistanceJoint2D", "Rigidbody2D"},
    {"FrictionJoint2D", "Rigidbody2D"},
    {"HingeJoint2D", "Rigidbody2D"},
    {"RelativeJoint2D", "Rigidbody2D"},
    {"SliderJoint2D", "Rigidbody2D"},
    {"TargetJoint2D", "Rigidbody2D"},
    {"FixedJoint2D", "Rigidbody2D"},
    {"WheelJoint2D", "Rigidbody2D"},
    {"ConstantForce2D", "Rigidbody2D"},
    {"Cloth", "SkinnedMeshRenderer"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"TextMesh", "MeshRenderer"},
    {"Canvas", "RectTransform"},
};

const char* const kConflictingComponentPairs[][2] = {
    {"MeshFilter", "TextMesh"},
    {"MeshFilter", "SpriteRenderer"},
    {"TextMesh", "MeshFilter"},
    {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshFilter"},
    {"SpriteRenderer", "MeshRenderer"},
    {"Rigidbody", "Rigidbody2D"},
    {"Rigidbody", "Collider2D"},
    {"Rigidbody", "Joint2D"},
    {"Collider", "Rigidbody2D"},
    {"Collider", "Collider2D"},
    {"Collider", "Joint2D"},
    {"Joint", "Rigidbody2D"},
    {"Joint", "Collider2D"},
    {"Joint", "Joint2D"},
    {"ConstantForce", "Rigidbody2D"},
    {"ConstantForce", "Collider2D"},
    {"ConstantForce", "Joint2D"},
    {"Rigidbody2D", "Rigidbody"},
    {"Rigidbody2D", "Collider"},
    {"Rigidbody2D", "Joint"},
    {"Rigidbody2D", "ConstantForce"},
    {"Collider2D", "Rigidbody"},
    {"Collider2D", "Collider"},
    {"Collider2D", "Joint"},
    {"Collider2D", "ConstantForce"},
    {"Joint2D", "Rigidbody"},
    {"Joint2D", "Collider"},
    {"Joint2D", "Joint"},
    {"Joint2D", "ConstantForce"},
    {"PhysicsUpdateBehaviour2D", "Rigidbody"},
    {"PhysicsUpdateBehaviour2D", "Collider"},
    {"PhysicsUpdateBehaviour2D", "Joint"},
    {"Effector2D", "Rigidbody"},
    {"Effector2D", "Collider"},
    {"Effector2D", "Effector2D"},
};

const char* const kMultipleAllowedClasses[] = {
    "SpringJoint2D",     "DistanceJoint2D",   "FixedJoint2D",   "FrictionJoint2D",
    "HingeJoint2D",      "RelativeJoint2D",   "TargetJoint2D",  "SliderJoint2D",
    "WheelJoint2D",      "ConstantForce2D",   "HingeJoint",     "FixedJoint",
    "CharacterJoint",    "ConfigurableJoint", "SpringJoint",    "AudioSource",
    "VideoPlayer",       "OffMeshLink",       "Skybox",         "MonoBehaviour",
    "NetworkView",       "BoxCollider",       "SphereCollider", "CapsuleCollider",
    "MeshCollider",      "CircleCollider2D",  "BoxCollider2D",  "EdgeCollider2D",
    "PolygonCollider2D", "CapsuleCollider2D",
};

struct ComponentRulePair
{
    const TypeRTTI* type;  // applies to this class and every class derived from it
    const TypeRTTI* other; // the required or conflicting class
};

struct ComponentRuleTables
{
    bool built = false;
    dynamic_array<ComponentRulePair> required{kMemResource};
    dynamic_array<ComponentRulePair> conflicts{kMemResource};
    dynamic_array<const TypeRTTI*> multipleAllowed{kMemResource};
};

ComponentRuleTables& RuleTables() noexcept
{
    static ComponentRuleTables tables;
    if (!tables.built)
    {
        tables.built = true;
        TypeManager& types = GetTypeManager();
        for (const auto& pair : kRequiredComponentPairs)
        {
            const TypeRTTI* type = types.FindTypeByName(pair[0], false);
            const TypeRTTI* required = types.FindTypeByName(pair[1], false);
            if (type != nullptr && required != nullptr)
                tables.required.push_back(ComponentRulePair{type, required});
        }
        for (const auto& pair : kConflictingComponentPairs)
        {
            const TypeRTTI* type = types.FindTypeByName(pair[0], false);
            const TypeRTTI* other = types.FindTypeByName(pair[1], false);
            if (type != nullptr && other != nullptr)
                tables.conflicts.push_back(ComponentRulePair{type, other});
        }
        for (const char* name : kMultipleAllowedClasses)
            if (const TypeRTTI* type = types.FindTypeByName(name, false))
                tables.multipleAllowed.push_back(type);
    }
    return tables;
}

// The classes `type` requires, in table order, without duplicates.
void FindRequiredComponents(const TypeRTTI* type, dynamic_array<const TypeRTTI*>& out) noexcept
{
    for (const ComponentRulePair& pair : RuleTables().required)
    {
        if (!type->IsDerivedFrom(pair.type))
            continue;
        bool known = false;
        for (const TypeRTTI* listed : out)
            known = known || listed == pair.other;
        if (!known)
            out.push_back(pair.other);
    }
}

bool AllowsMultipleComponents(const TypeRTTI* type) noexcept
{
    for (const TypeRTTI* allowed : RuleTables().multipleAllowed)
        if (allowed == type)
            return true;
    return false;
}

Vemro::Component* FindComponentDerivedFrom(GameObject& gameObject, const TypeRTTI* type) noexcept
{
    return gameObject.QueryComponentByType(type);
}

const ComponentRequest* FindRequestDerivedFrom(const ComponentRequestList& list,
                                               const TypeRTTI* type) noexcept
{
    for (const ComponentRequest& request : list)
        if (request.type->IsDerivedFrom(type))
            return &request;
    return nullptr;
}

void AppendRuleError(core::string* error, const core::string& text) noexcept
{
    if (error != nullptr)
        *error = text;
}

bool IsPrefabOnlyChangedByTheAssetPipeline(const Object& object) noexcept
{
    return object.IsPersistent() && (object.GetHideFlags() & 8) != 0;
}

ComponentScriptBinder gComponentScriptBinder = nullptr;
ComponentScriptRules gComponentScriptRules = nullptr;
ComponentScriptClassFinder gComponentScriptClassFinder = nullptr;

Vemro::Component* AddComponentInternal(GameObject& gameObject, const TypeRTTI* type, const void* scriptClass,
                                       core::string* error) noexcept
{
    if (type == Transform::GetTypeStatic() &&
        gameObject.QueryComponentExactType(Transform::GetTypeStatic()) != nullptr)
    {
        AppendRuleError(
            error, FormatString("Can't add a %s component because one is already added.", type->className));
        return nullptr;
    }
    Object* produced = Object::Produce(type, 0, kMemBaseObject, kCreateOnMainThread);
    if (produced == nullptr)
    {
        AppendRuleError(error, FormatString("Failure to create component of type '%s' (0x%08X)",
                                            type->className, uint32_t(type->persistentTypeID)));
        return nullptr;
    }
    auto* component = static_cast<Vemro::Component*>(produced);
    if (type->IsDerivedFrom(Transform::GetTypeStatic()))
    {
        if (gameObject.QueryTransform() != nullptr)
            gameObject.ReplaceTransformComponent(static_cast<Transform*>(component));
        else
        {
            gameObject.InsertComponentAtFront(component);
            component->Reset();
            component->ResetInContext();
        }
    }
    else
    {
        gameObject.AddComponentInternal(component);
        // A script behaviour runs its script from its first wake-up on, so it is bound first.
        if (scriptClass != nullptr && gComponentScriptBinder != nullptr)
            gComponentScriptBinder(*component, scriptClass);
        component->Reset();
        component->ResetInContext();
    }
    gameObject.SendMessage(kDidAddComponent, component, Vemro::Component::GetTypeStatic());
    component->AfterLoad(kAfterLoadCreated);
    return component;
}

void LogRuleError(const core::string& text, int32_t instanceID) noexcept
{
    LogMessage(text.c_str(), 0, "", __LINE__, kError, instanceID, 0, nullptr);
}

const char kDestroyedTwice[] = "Destroying object multiple times. Don't use DestroyImmediate on the same "
                               "object in OnDisable or OnDestroy.";
} // namespace

bool CanAddComponent(GameObject& gameObject, const TypeRTTI* type, const void* scriptClass,
                     ComponentRequestList& toCreate, ComponentRequestList& accepted,
                     core::string* error) noexcept
{
    const char* name = type->className;
    if (gameObject.IsDestroying())
    {
        AppendRuleError(error, core::string("Can't add component to object that is being destroyed."));
        return false;
    }
    if (!type->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
    {
        AppendRuleError(
            error, FormatString("Can't add component because '%s' is not derived from Component.", name));
        return false;
    }
    for (const ComponentRulePair& pair : RuleTables().conflicts)
    {
        if (!type->IsDerivedFrom(pair.type))
            continue;
        if (Vemro::Component* existing = FindComponentDerivedFrom(gameObject, pair.other))
        {
            AppendRuleError(
                error, FormatString("Can't add component '%s' to %s because it conflicts with the existing "
                                    "'%s' derived component!",
                                    name, gameObject.GetName(), existing->GetClassName()));
            return false;
        }
    }
    for (const ComponentRulePair& pair : RuleTables().conflicts)
    {
        if (type->IsDerivedFrom(pair.type) && FindRequestDerivedFrom(accepted, pair.other) != nullptr)
        {
            AppendRuleError(error,
                            FormatString("Can't add component '%s' to %s because it conflicts with the '%s' "
                                         "derived component!",
                                         name, gameObject.GetName(), pair.other->className));
            return false;
        }
    }
    if (FindComponentDerivedFrom(gameObject, type) != nullptr && !AllowsMultipleComponents(type))
    {
        AppendRuleError(
            error, FormatString("Can't add component '%s' to %s because such a component is already added "
                                "to the game object!",
                                name, gameObject.GetName()));
        return false;
    }
    if (IsPrefabOnlyChangedByTheAssetPipeline(gameObject))
    {
        AppendRuleError(error,
                        FormatString("Can't add component '%s' to %s because the game object is a generated "
                                     "prefab and can only be modified through an AssetPostprocessor.",
                                     name, gameObject.GetName()));
        return false;
    }
    if (type->isAbstract)
    {
        AppendRuleError(
            error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of "
                                "type that is derived from '%s' instead.",
                                name, name));
        return false;
    }
    accepted.push_back(ComponentRequest{type, scriptClass});

    dynamic_array<const TypeRTTI*> required(kMemTempAlloc);
    FindRequiredComponents(type, required);
    for (const TypeRTTI* requiredType : required)
    {
        if (FindComponentDerivedFrom(gameObject, requiredType) != nullptr ||
            FindRequestDerivedFrom(accepted, requiredType) != nullptr)
            continue;
        if (!CanAddRequiredComponent(gameObject, requiredType, nullptr, toCreate, accepted, error))
            return false;
    }
    if (scriptClass != nullptr && gComponentScriptRules != nullptr &&
        type == GetTypeManager().FindTypeByName("MonoBehaviour", false) &&
        !gComponentScriptRules(gameObject, scriptClass, toCreate, accepted, error))
        return false;
    toCreate.push_back(ComponentRequest{type, scriptClass});
    return true;
}

bool CanAddRequiredComponent(GameObject& gameObject, const TypeRTTI* type, const void* scriptClass,
                             ComponentRequestList& toCreate, ComponentRequestList& accepted,
                             core::string* error) noexcept
{
    if (type->isAbstract)
    {
        dynamic_array<const TypeRTTI*> candidates(kMemTempAlloc);
        FindAllDerivedClasses(type, candidates, true);
        core::string list;
        for (size_t i = 0; i < candidates.size(); ++i)
        {
            if (i != 0)
                list += " or ";
            list += "'";
            list += candidates[i]->className;
            list += "'";
        }
        AppendRuleError(error,
                        FormatString("Adding component failed. Add required component of type %s to the "
                                     "game object '%s' first.",
                                     list.c_str(), gameObject.GetName()));
        return false;
    }
    return CanAddComponent(gameObject, type, scriptClass, toCreate, accepted, error);
}

Vemro::Component* AddComponent(GameObject& gameObject, const TypeRTTI* type, const void* scriptClass,
                               core::string* error) noexcept
{
    ComponentRequestList toCreate(kMemTempAlloc);
    ComponentRequestList accepted(kMemTempAlloc);
    core::string reason;
    if (type == nullptr || !CanAddComponent(gameObject, type, scriptClass, toCreate, accepted, &reason))
    {
        if (error != nullptr)
            *error += reason;
        return nullptr;
    }
    Vemro::Component* last = nullptr;
    for (const ComponentRequest& request : toCreate)
    {
        core::string failure;
        last = AddComponentInternal(gameObject, request.type, request.scriptClass, &failure);
        if (error != nullptr)
            *error += failure;
    }
    return last;
}

void SetComponentScriptBinder(ComponentScriptBinder binder) noexcept
{
    gComponentScriptBinder = binder;
}

void SetComponentScriptRules(ComponentScriptRules rules) noexcept
{
    gComponentScriptRules = rules;
}

void SetComponentScriptClassFinder(ComponentScriptClassFinder finder) noexcept
{
    gComponentScriptClassFinder = finder;
}

Vemro::Component* AddComponentByName(GameObject& gameObject, const char* className,
                                     core::string* error) noexcept
{
    const char kPrefix[] = "VemroEngine.";
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;
    const TypeRTTI* type = GetTypeManager().FindTypeByName(className, false);
    if (type != nullptr && type->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        return AddComponent(gameObject, type, nullptr, error);
    if (const void* scriptClass =
            gComponentScriptClassFinder != nullptr ? gComponentScriptClassFinder(className) : nullptr)
        if (const TypeRTTI* behaviour = GetTypeManager().FindTypeByName("MonoBehaviour", false))
            return AddComponent(gameObject, behaviour, scriptClass, error);
    if (error != nullptr)
        *error =
            type != nullptr
                ? FormatString("Can't add component because '%s' is not derived from Component.", className)
                : FormatString("Can't add component because class '%s' doesn't exist!", className);
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* const* classNames) noexcept
{
    for (; classNames != nullptr && *classNames != nullptr; ++classNames)
    {
        core::string error;
        if (AddComponentByName(gameObject, *classNames, &error) == nullptr)
            LogRuleError(error, gameObject.GetInstanceID());
    }
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* const* classNames) noexcept
{
    auto& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.SetHideFlags(hideFlags);
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.AfterLoad(kAfterLoadCreated);
    if (activate)
        gameObject.Activate();
    AddComponentsByName(gameObject, classNames);
    return gameObject;
}

GameObject& CreateGameObjectWithComponents(const char* name, const char* const* classNames) noexcept
{
    return CreateGameObjectWithHideFlags(name, true, 0, classNames);
}

bool CanRemoveComponent(Vemro::Component& component, core::string* error) noexcept
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const TypeRTTI* type = component.GetType();
    if (type == Transform::GetTypeStatic())
    {
        AppendRuleError(
            error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game "
                                "object, please call 'Destroy' on the game object instead. Destroying the "
                                "transform component is not allowed.",
                                gameObject->GetName()));
        return false;
    }
    int sameKind = 0;
    core::string dependents;
    dynamic_array<const TypeRTTI*> required(kMemTempAlloc);
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vemro::Component* other = gameObject->GetComponentPtrAtIndex(i);
        if (other == nullptr)
            continue;
        if (other->GetType() == type)
            ++sameKind;
        required.clear();
        FindRequiredComponents(other->GetType(), required);
        for (const TypeRTTI* requiredType : required)
            if (requiredType == type)
            {
                if (!dependents.empty())
                    dependents += ", ";
                dependents += other->GetClassName();
            }
    }
    if (sameKind < 2 && !dependents.empty())
    {
        AppendRuleError(error, FormatString("Can't remove %s because %s depends on it", type->className,
                                            dependents.c_str()));
        return false;
    }
    AppendRuleError(error, core::string());
    return true;
}

void DestroyObjectHighLevel(Object* object, bool forceDestroy) noexcept
{
    if (object == nullptr)
        return;
    const bool immediateForbidden = (GetDisableImmediateDestructionFlags() & 1) != 0;
    if (object->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
    {
        auto* component = static_cast<Vemro::Component*>(object);
        GameObject* gameObject = component->GetGameObjectPtr();
        if (gameObject == nullptr)
        {
            component->WillDestroyComponent();
            DeleteObjectInternal(component);
            return;
        }
        if (immediateForbidden)
        {
            LogRuleError(
                core::string(
                    "Destroying components immediately is not permitted during physics trigger/contact, "
                    "animation event callbacks or OnValidate. You must use Destroy instead."),
                component->GetInstanceID());
            return;
        }
        if (gameObject->IsDestroying())
        {
            LogRuleError(core::string(kDestroyedTwice), 0);
            return;
        }
        if (gameObject->IsActivating())
        {
            LogRuleError(
                core::string("Cannot destroy Component while GameObject is being activated or deactivated."),
                gameObject->GetInstanceID());
            return;
        }
        core::string error;
        if (!forceDestroy && !CanRemoveComponent(*component, &error))
        {
            LogRuleError(error, component->GetInstanceID());
            return;
        }
        if (component->IsDerivedFrom(Transform::GetTypeStatic()))
        {
            const char* className = component->GetClassName();
            LogRuleError(
                FormatString(
                    "Can't destroy %s component of '%s'. If you want to destroy the game object, please "
                    "call 'Destroy' on the game object instead. Destroying the %s component is not "
                    "allowed.",
                    className, gameObject->GetName(), className),
                component->GetInstanceID());
            return;
        }
        const int32_t id = component->GetInstanceID();
        if (gameObject->IsActive())
            component->Deactivate(1);
        // The hooks may have destroyed it already.
        if (Object::ResolveInstanceID(id) == nullptr)
            return;
        component->WillDestroyComponent();
        if (Object::ResolveInstanceID(id) == nullptr)
            return;
        const int index = gameObject->GetComponentIndex(component);
        if (index < 0)
            LogRuleError(core::string("Component Removing internal failure"), id);
        else
            gameObject->RemoveComponentAtIndex(index);
        DeleteObjectInternal(component);
        return;
    }
    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
    {
        auto* gameObject = static_cast<GameObject*>(object);
        if (immediateForbidden)
        {
            LogRuleError(
                core::string(
                    "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                    "animation event callbacks or OnValidate. You must use Destroy instead."),
                gameObject->GetInstanceID());
            return;
        }
        if (gameObject->IsDestroying())
        {
            LogRuleError(core::string(kDestroyedTwice), 0);
            return;
        }
        if (gameObject->IsActivating())
        {
            LogRuleError(
                core::string("Cannot destroy GameObject while it is being activated or deactivated."),
                gameObject->GetInstanceID());
            return;
        }
        if (Transform* transform = gameObject->QueryTransform())
            if (Transform* parent = transform->GetParent())
                if (GameObject* parentObject = parent->GetGameObjectPtr())
                    if (parentObject->GetActivationState() &
                        (GameObject::kEvaluatingActivation | GameObject::kEvaluatingDeactivation))
                    {
                        LogRuleError(
                            core::string("Cannot destroy GameObject while it's parent is being activated or "
                                         "deactivated."),
                            gameObject->GetInstanceID());
                        return;
                    }
        DestroyGameObjectHierarchy(*gameObject);
        return;
    }
    const TypeRTTI* bundle = GetTypeManager().FindTypeByName("AssetBundle", false);
    if (bundle != nullptr && object->IsDerivedFrom(bundle))
    {
        LogRuleError(
            core::string("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                         "destroy an AssetBundle."),
            object->GetInstanceID());
        return;
    }
    DeleteObjectInternal(object);
}

Vemro::Component* GetComponentInParents(GameObject& gameObject, const TypeRTTI* type) noexcept
{
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        if (Vemro::Component* found = current->QueryComponentByType(type))
            return found;
        Transform* transform = current->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

namespace
{
void CollectComponentsInChildren(GameObject& gameObject, const TypeRTTI* type, bool testActivity,
                                 bool includeInactive, dynamic_array<Vemro::Component*>& out) noexcept
{
    if (!testActivity || includeInactive || gameObject.IsActive())
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vemro::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component != nullptr && component->IsDerivedFrom(type))
                out.push_back(component);
        }
    if (Transform* transform = gameObject.QueryTransform())
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectComponentsInChildren(*child, type, testActivity, includeInactive, out);
}
} // namespace

void GetComponentsInChildren(GameObject& gameObject, const TypeRTTI* type, bool includeInactive,
                             dynamic_array<Vemro::Component*>& out) noexcept
{
    CollectComponentsInChildren(gameObject, type, true, includeInactive, out);
}

void GetComponentsInChildrenAll(GameObject& gameObject, const TypeRTTI* type,
                                dynamic_array<Vemro::Component*>& out) noexcept
{
    CollectComponentsInChildren(gameObject, type, false, true, out);
}

Vemro::Component* GetComponentOfClass(GameObject& gameObject, const TypeRTTI* type) noexcept
{
    return type != nullptr ? gameObject.QueryComponentByType(type) : nullptr;
}

Behaviour* FindMainCamera() noexcept
{
    const TypeRTTI* camera = GetTypeManager().FindTypeByName("Camera", false);
    if (camera == nullptr)
        return nullptr;
    GameObjectListNode& head = GetActiveGameObjectList(kTaggedActiveGameObjects);
    for (GameObjectListNode* node = head.next; node != &head; node = node->next)
    {
        GameObject& gameObject = *node->owner;
        if (gameObject.GetTag() != TagManager::kMainCameraTag)
            continue;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vemro::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component == nullptr || !component->IsDerivedFrom(camera) ||
                !component->IsDerivedFrom(Behaviour::GetTypeStatic()))
                continue;
            auto* behaviour = static_cast<Behaviour*>(component);
            if (behaviour->GetEnabled() && behaviour->IsAddedToManager())
                return behaviour;
        }
    }
    return nullptr;
}

void BroadcastMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data) noexcept
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfTypeInMap(GameObject::GetTypeStatic(), ids, false);
    for (int32_t id : ids)
    {
        Object* object = Object::ResolveInstanceID(id);
        if (object == nullptr || !object->IsDerivedFrom(GameObject::GetTypeStatic()))
            continue;
        auto* gameObject = static_cast<GameObject*>(object);
        if (gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

core::string GetObjectDescription(Object* object) noexcept
{
    if (object == nullptr)
        return core::string("null");
    return FormatString("%s (VemroEngine.%s)", object->GetName(), object->GetClassName());
}

core::string GetHierarchyPath(Object* object) noexcept
{
    core::string path(kMemTempAlloc);
    GameObject* gameObject = nullptr;
    if (object != nullptr && object->IsDerivedFrom(GameObject::GetTypeStatic()))
        gameObject = static_cast<GameObject*>(object);
    else if (object != nullptr && object->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        gameObject = static_cast<Vemro::Component*>(object)->GetGameObjectPtr();
    for (GameObject* current = gameObject; current != nullptr;)
    {
        core::string joined(current->GetName());
        if (!path.empty())
        {
            joined += "/";
            joined += path;
        }
        path = joined;
        Transform* transform = current->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return path;
}

core::string GetHierarchyPathText(Object* object) noexcept
{
    const core::string path = GetHierarchyPath(object);
    if (path.empty())
        return core::string();
    return "Scene hierarchy path \"" + path + "\"";
}
