#pragma once
// A text asset of the shader module: two texts of its own after the text asset's, the
// second answering the text asset's subclass text. Its stored form is the text asset's.
#include "Runtime/Mono/TextAsset.h"

class CGProgram : public TextAsset
{
public:
    enum
    {
        kClassID = 109,
    };

    explicit CGProgram(MemLabelIdentifier label) noexcept : TextAsset(label) {}
    ~CGProgram() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    const core::string& GetScriptAttributeText() const noexcept override { return m_SecondText; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    [[maybe_unused]] core::string m_FirstText;
    core::string m_SecondText;

    static TypeRTTI ms_Type;
};

void RegisterCGProgramClass() noexcept;
