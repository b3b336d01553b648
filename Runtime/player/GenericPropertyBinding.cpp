#include "Runtime/player/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/Crc32.h"

namespace
{
uint32_t PropertyPathHash(const char* path) noexcept
{
    return Crc32End(Crc32Update(Crc32Begin(), path, std::strlen(path)));
}
} // namespace

bool GenericPropertyBinding::Register(const char* propertyPath, const TypeRTTI* valueType,
                                      GetFloatFunction getter, SetFloatFunction setter) noexcept
{
    // A 17th property would be written past the table.
    if (m_Count == kMaxProperties)
    {
        ErrorString("GenericPropertyBinding: no room for another property; a class binds at most 16.");
        return false;
    }
    m_Keys[m_Count] = PropertyPathHash(propertyPath);
    m_ValueTypes[m_Count] = valueType;
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    ++m_Count;
    return true;
}

int32_t GenericPropertyBinding::FindSlot(uint32_t attribute) const noexcept
{
    for (uint32_t i = 0; i < m_Count; ++i)
        if (m_Keys[i] == attribute)
            return int32_t(i);
    return -1;
}

float GenericPropertyBinding::GetFloatValue(const BoundCurve& bound) const noexcept
{
    if (bound.targetObject == nullptr || bound.customIndex < 0 || uint32_t(bound.customIndex) >= m_Count)
        return 0;
    return m_Getters[bound.customIndex](*bound.targetObject);
}

void GenericPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const noexcept
{
    if (bound.targetObject == nullptr || bound.customIndex < 0 || uint32_t(bound.customIndex) >= m_Count)
        return;
    m_Setters[bound.customIndex](*bound.targetObject, value);
}

bool GenericPropertyBinding::GenerateBinding(const char* attributePath, bool isObjectReference,
                                             GenericBinding& outBinding) const noexcept
{
    const uint32_t attribute = PropertyPathHash(attributePath);
    if (isObjectReference || FindSlot(attribute) < 0)
        return false;
    outBinding.attribute = attribute;
    return true;
}

const TypeRTTI* GenericPropertyBinding::GetValueType(const GenericBinding& binding,
                                                     BoundCurve* outBound) const noexcept
{
    const int32_t slot = FindSlot(binding.attribute);
    if (slot < 0 || binding.isObjectReference)
        return nullptr;
    if (outBound != nullptr)
        outBound->customIndex = slot;
    return m_ValueTypes[slot];
}
