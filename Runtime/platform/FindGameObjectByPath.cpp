#include "Runtime/platform/FindGameObjectByPath.h"

#include <cstring>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

Transform* FindGameObjectByPath(const char* text, bool absolute) noexcept
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    const size_t textLength = std::strlen(text);
    for (int kind = kTaggedActiveGameObjects; kind <= kUntaggedActiveGameObjects; ++kind)
    {
        GameObjectListNode& head = GetActiveGameObjectList(kind);
        for (GameObjectListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        {
            GameObject* candidate = node->owner;
            if (candidate == nullptr)
                continue;
            const char* name = candidate->GetName();
            const size_t nameLength = std::strlen(name);
            // The whole name, then the end or "/": a bare prefix would let "TqListener" reach a
            // child "Listener" of an object named "Tq".
            if (nameLength > textLength || std::memcmp(name, text, nameLength) != 0)
                continue;
            if (text[nameLength] != '\0' && text[nameLength] != '/')
                continue;
            Transform* transform = candidate->QueryTransform();
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            const char* rest = text + nameLength;
            if (*rest == '/')
                ++rest;
            if (*rest == '\0')
                return transform;
            if (Transform* found = FindRelativeTransformWithPath(*transform, rest, true))
                return found;
        }
    }
    return nullptr;
}

Transform* FindMessageTarget(const char* objectName) noexcept
{
    if (objectName == nullptr)
        return nullptr;
    const bool absolute = *objectName == '/';
    return FindGameObjectByPath(absolute ? objectName + 1 : objectName, absolute);
}
