#pragma once
// The script manager: the global game manager (table slot 5) that opens the script assemblies
// when it starts, keeps the list of script assets, and fills the tables through which native code
// finds managed classes by name: the common-class table, the class of every engine type and the
// engine type of a managed class.
//
// Starting it (its after-load step) needs a running managed domain. Main thread only; no locks.
#include <cstdint>
#include <span>

#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/TransferTraits.h"

class MonoScript;

class ScriptingManager : public GlobalGameManager
{
public:
    explicit ScriptingManager(MemLabelIdentifier label) noexcept;
    ~ScriptingManager() noexcept override {}

    // Whether the manager compiles scripts itself; a player only loads compiled images.
    virtual bool CanCompileScripts() const noexcept { return false; }

    // Instance identifiers of the known script assets.
    const dynamic_array<int32_t>& GetScriptInstanceIDs() const noexcept { return m_Scripts; }
    // Adds a script asset once, keeping the list sorted.
    void RegisterScript(int32_t instanceID) noexcept;

protected:
    dynamic_array<int32_t> m_Scripts; // "m_Scripts"
};

class MonoManager : public ScriptingManager
{
public:
    explicit MonoManager(MemLabelIdentifier label) noexcept;
    // Removes the log's stack-trace hook, which reads the images this manager opened.
    ~MonoManager() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Opens the assemblies and fills every class table; see the start order in the .cpp.
    void AfterLoad(int mode) noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    const dynamic_array<core::string>& GetAssemblyNames() const noexcept { return m_AssemblyNames; }
    void SetAssemblyNames(const dynamic_array<core::string>& names) noexcept { m_AssemblyNames = names; }
    // One image per assembly name, same index; null for an empty name or a missing assembly.
    ScriptingImageList GetAssemblyImages() const noexcept
    {
        return ScriptingImageList(m_AssemblyImages.data(), m_AssemblyImages.size());
    }
    // The index of an image among the manager's, or -1; the image at an index, or null.
    int32_t GetAssemblyIndexFromImage(ScriptingImage* image) const noexcept;
    ScriptingImage* GetAssemblyImage(int32_t index) const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    template <class TransferFunction>
    void TransferScripts(TransferFunction& transfer) noexcept;

    dynamic_array<core::string> m_AssemblyNames; // "m_AssemblyNames"
    dynamic_array<ScriptingImage*> m_AssemblyImages;

    static TypeRTTI ms_Type;
};

// Registers MonoManager (116) with its factory.
void RegisterMonoManagerClass() noexcept;
// The manager in table slot 5, or null before the global managers are loaded.
MonoManager* GetMonoManagerPtr() noexcept;
// The images lookups search: the manager's, or none before it exists.
ScriptingImageList GetScriptingImages() noexcept;
