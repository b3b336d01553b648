#pragma once
// The abstract base of the asset classes: an object with a name.
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Object.h"

class NamedObject : public EditorExtension
{
public:
    explicit NamedObject(MemLabelIdentifier label) noexcept : EditorExtension(label) {}
    ~NamedObject() noexcept override { m_Name.Release(); }

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const char* GetName() const noexcept override { return m_Name.c_str(); }
    // An equal text keeps the current string and its sharing.
    void SetName(const char* name) noexcept override;

    const ConstantString& GetNameString() const noexcept { return m_Name; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    ConstantString m_Name; // 8 bytes

    static TypeRTTI ms_Type;
};
static_assert(sizeof(NamedObject) == 56, "Object plus the name");

void RegisterNamedObjectClass() noexcept;
