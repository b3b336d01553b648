#pragma once
// Lets animation curves drive plain float or bool properties of one component class through
// getter and setter functions, without going through the class's serialized layout. A property is
// found by the CRC-32 of its attribute path; paths themselves are not kept.
//
// Registration runs on the main thread at module start-up; afterwards the table is only read.
#include <cstdint>

#include "Runtime/objects/ModuleInterfaces.h"

class GenericPropertyBinding : public IAnimationBinding
{
public:
    typedef float (*GetFloatFunction)(Object& target);
    typedef void (*SetFloatFunction)(Object& target, float value);
    enum : uint32_t
    {
        kMaxProperties = 16,
    };

    // False, with an error logged, when all 16 slots are taken.
    bool Register(const char* propertyPath, const TypeRTTI* valueType, GetFloatFunction getter,
                  SetFloatFunction setter) noexcept;
    uint32_t GetCount() const noexcept { return m_Count; }

    float GetFloatValue(const BoundCurve& bound) const noexcept override;
    void SetFloatValue(const BoundCurve& bound, float value) const noexcept override;
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const noexcept override {}
    int32_t GetPPtrValue(const BoundCurve& bound) const noexcept override { return 0; }
    bool GenerateBinding(const char* attributePath, bool isObjectReference,
                         GenericBinding& outBinding) const noexcept override;
    const TypeRTTI* GetValueType(const GenericBinding& binding, BoundCurve* outBound) const noexcept override;
    const char* SerializedPropertyPathToCurveAttribute(const char* path) const noexcept override
    {
        return "";
    }
    const char* CurveAttributeToSerializedPath(const GenericBinding& binding) const noexcept override
    {
        return "";
    }

private:
    int32_t FindSlot(uint32_t attribute) const noexcept;

    uint32_t m_Keys[kMaxProperties] = {};
    GetFloatFunction m_Getters[kMaxProperties] = {};
    SetFloatFunction m_Setters[kMaxProperties] = {};
    const TypeRTTI* m_ValueTypes[kMaxProperties] = {};
    uint32_t m_Count = 0;
};
