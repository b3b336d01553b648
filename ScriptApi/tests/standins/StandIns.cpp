#include "ScriptApi/tests/standins/StandIns.h"

#include <cstdio>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

namespace StandIns
{
namespace
{
typedef System::Object* ManagedRef;
std::string gRecord;

void Record(const std::string& line)
{
    gRecord += line + " ";
}
std::string Text(System::String* text)
{
    return text == nullptr ? "null" : text->ToUtf8();
}
const char* Which(const void* p)
{
    return p == nullptr ? "null" : "obj";
}

int32_t InstanceIDOffset()
{
    ++gOffsetAsked;
    return 8;
}
ManagedRef CloneSingle(ManagedRef source)
{
    Record(std::string("CloneSingle(") + Which(source) + ")");
    return source;
}
ManagedRef CloneSingleWithParent(ManagedRef source, ManagedRef parent, bool worldSpace)
{
    Record(std::string("CloneSingleWithParent(") + Which(source) + "," + Which(parent) + "," +
           (worldSpace ? "true" : "false") + ")");
    return source;
}
ManagedRef InstantiateSingle(ManagedRef source, const Vector3f* position, const Quaternionf* rotation)
{
    char line[96];
    std::snprintf(line, sizeof(line), "InstantiateSingle(%s,%g,%g)", Which(source), position->x, rotation->w);
    Record(line);
    return source;
}
ManagedRef InstantiateSingleWithParent(ManagedRef source, ManagedRef parent, const Vector3f* position,
                                       const Quaternionf*)
{
    char line[96];
    std::snprintf(line, sizeof(line), "InstantiateSingleWithParent(%s,%s,%g)", Which(source), Which(parent),
                  position->x);
    Record(line);
    return source;
}
System::Array* FindObjectsOfType(ManagedRef)
{
    return static_cast<System::Array*>(gQueryResult);
}
void Message(const char* call, System::String* name, ManagedRef value, int32_t options)
{
    Record(std::string(call) + "(" + Text(name) + "," + Which(value) + "," + std::to_string(options) + ")");
}
void GameObjectSendMessage(ManagedRef, System::String* name, ManagedRef value, int32_t options)
{
    Message("GameObject.SendMessage", name, value, options);
}
void GameObjectBroadcastMessage(ManagedRef, System::String* name, ManagedRef value, int32_t options)
{
    Message("GameObject.BroadcastMessage", name, value, options);
}
void ComponentSendMessage(ManagedRef, System::String* name, ManagedRef value, int32_t options)
{
    Message("SendMessage", name, value, options);
}
void ComponentSendMessageUpwards(ManagedRef, System::String* name, ManagedRef value, int32_t options)
{
    Message("SendMessageUpwards", name, value, options);
}
void ComponentBroadcastMessage(ManagedRef, System::String* name, ManagedRef value, int32_t options)
{
    Message("BroadcastMessage", name, value, options);
}
ManagedRef ComponentGameObject(ManagedRef)
{
    return gOwner;
}
ManagedRef GetComponentsInternal(ManagedRef, ManagedRef, bool typed, bool recursive, bool includeInactive,
                                 bool reverse, ManagedRef list)
{
    Record(std::string("GetComponentsInternal(") + (typed ? "1" : "0") + (recursive ? "1" : "0") +
           (includeInactive ? "1" : "0") + (reverse ? "1" : "0") + "," + Which(list) + ")");
    return gQueryResult;
}
ManagedRef GetComponentInChildren(ManagedRef, ManagedRef, bool includeInactive)
{
    Record(std::string("GetComponentInChildren(") + (includeInactive ? "true" : "false") + ")");
    return nullptr;
}
ManagedRef StartCoroutineByName(ManagedRef, System::String* name, ManagedRef value)
{
    Record("StartCoroutine(" + Text(name) + "," + Which(value) + ")");
    return nullptr;
}
void CancelInvokeAll(ManagedRef)
{
    Record("CancelInvokeAll()");
}
void CancelInvoke(ManagedRef, System::String* name)
{
    Record("CancelInvoke(" + Text(name) + ")");
}
void InternalLog(int32_t type, System::String* text, ManagedRef context)
{
    Record("Log(" + std::to_string(type) + "," + Text(text).substr(0, 8) + "," + Which(context) + ")");
}
void SetParentInternal(ManagedRef, ManagedRef parent)
{
    Record(std::string("set_parentInternal(") + Which(parent) + ")");
}
} // namespace

std::string Take()
{
    std::string taken;
    taken.swap(gRecord);
    return taken;
}

void Register()
{
    static const morlat::InternalCallEntry entries[] = {
        morlat::InternalCall("VemroEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", &InstanceIDOffset),
        morlat::InternalCall("VemroEngine.Object::Internal_CloneSingle", &CloneSingle),
        morlat::InternalCall("VemroEngine.Object::Internal_CloneSingleWithParent", &CloneSingleWithParent),
        morlat::InternalCall("VemroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                             &InstantiateSingle),
        morlat::InternalCall("VemroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent",
                             &InstantiateSingleWithParent),
        morlat::InternalCall("VemroEngine.Object::FindObjectsOfType", &FindObjectsOfType),
        morlat::InternalCall("VemroEngine.GameObject::SendMessage", &GameObjectSendMessage),
        morlat::InternalCall("VemroEngine.GameObject::BroadcastMessage", &GameObjectBroadcastMessage),
        morlat::InternalCall("VemroEngine.GameObject::GetComponentsInternal", &GetComponentsInternal),
        morlat::InternalCall("VemroEngine.GameObject::GetComponentInChildren", &GetComponentInChildren),
        morlat::InternalCall("VemroEngine.Component::SendMessage", &ComponentSendMessage),
        morlat::InternalCall("VemroEngine.Component::SendMessageUpwards", &ComponentSendMessageUpwards),
        morlat::InternalCall("VemroEngine.Component::BroadcastMessage", &ComponentBroadcastMessage),
        morlat::InternalCall("VemroEngine.Component::get_gameObject", &ComponentGameObject),
        morlat::InternalCall("VemroEngine.MonoBehaviour::StartCoroutine", &StartCoroutineByName),
        morlat::InternalCall("VemroEngine.MonoBehaviour::Internal_CancelInvokeAll", &CancelInvokeAll),
        morlat::InternalCall("VemroEngine.MonoBehaviour::CancelInvoke", &CancelInvoke),
        morlat::InternalCall("VemroEngine.DebugLogHandler::Internal_Log", &InternalLog),
        morlat::InternalCall("VemroEngine.Transform::set_parentInternal", &SetParentInternal),
    };
    morlat::RegisterInternalCalls(entries, sizeof(entries) / sizeof(entries[0]));
}

} // namespace StandIns
