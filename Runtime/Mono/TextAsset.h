#pragma once
// Raw text or bytes from the project, read by managed code as a string or a byte array, and the
// base of the script asset. The script text is bytes of any value with their length: zero bytes
// included, nothing is cut at a terminator. Main thread, like every asset.
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"

class TextAsset : public NamedObject
{
public:
    explicit TextAsset(MemLabelIdentifier label) noexcept;
    ~TextAsset() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // Assigns the text; true.
    virtual bool SetScriptText(const core::string& text) noexcept;
    // The one entry every subclass shares, so callers reach the subclass's own assignment.
    virtual bool SetScriptTextForwarded(const core::string& text) noexcept { return SetScriptText(text); }
    // A text of the subclass's own (the script asset's class name, ...); empty here.
    virtual const core::string& GetScriptAttributeText() const noexcept;

    const core::string& GetScriptText() const noexcept { return m_Script; }
    const core::string& GetPathName() const noexcept { return m_PathName; }
    void SetPathName(const core::string& path) noexcept { m_PathName = path; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    core::string m_PathName; // label "String"
    core::string m_Script;   // label "String"; any bytes

    static TypeRTTI ms_Type;
};

// Registers TextAsset (49) with its factory.
void RegisterTextAssetClass() noexcept;
