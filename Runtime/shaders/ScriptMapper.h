#pragma once
// The global manager that finds shaders by name: the stored table of shaders with their names,
// a by-name index rebuilt from it after every read, and the legacy names that are accepted in
// place of the current ones.
//
// Main thread only, like the manager table it sits in (slot 4).
#include <cstdint>
#include <map>

#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"

class Shader;

// Names ordered byte by byte as unsigned characters, a shorter name before its extensions.
struct ShaderNameLess
{
    bool operator()(const core::string& a, const core::string& b) const noexcept;
};

class ScriptMapper : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 94;
    // Transfer flag under which the table is left out while shaders are not preloaded.
    static constexpr uint32_t kSkipShadersUnlessPreloadedFlag = 0x02000000u;

    typedef std::map<int32_t, core::string> ObjectToName;                      // by instance identifier
    typedef std::multimap<core::string, int32_t, ShaderNameLess> NameToObject; // never stored

    explicit ScriptMapper(MemLabelIdentifier label) noexcept;
    ~ScriptMapper() noexcept override;
    ScriptMapper(const ScriptMapper&) = delete;
    ScriptMapper& operator=(const ScriptMapper&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // The shader of that name (the last registered one that is not hidden, see the source), then
    // through the legacy name table; null when none resolves.
    Shader* FindShader(const char* name) const noexcept;

    // Adds a shader under a name (a shader already in the table keeps its first name).
    void AddShader(int32_t instanceID, const core::string& name) noexcept;
    const ObjectToName& GetObjectToName() const noexcept { return m_ObjectToName; }
    const NameToObject& GetNameToObject() const noexcept { return m_NameToObject; }
    bool GetPreloadShaders() const noexcept { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) noexcept { m_PreloadShaders = preload; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    void RebuildNameToObject() noexcept;
    Shader* FindExactShader(const core::string& name) const noexcept;

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
    bool m_PreloadShaders;

    static TypeRTTI ms_Type;
};

// The manager of slot 4, or null when none is loaded.
ScriptMapper* GetScriptMapper() noexcept;
// The current name for an old shader name, or null.
const char* LookupLegacyShaderName(const char* name) noexcept;

// Registers ScriptMapper (class ID 94, base GlobalGameManager).
void RegisterScriptMapperClass() noexcept;
