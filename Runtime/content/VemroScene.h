#pragma once
// One scene: its identity, load state and the list of its root transforms.
//
// The root list holds the link node that every root Transform carries; this module sees the
// Transform only as an owner pointer, so scene content stays free of the object model.
// Main thread only.
#include <cstdint>

#include "Runtime/content/SceneRootList.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"

class Transform;

typedef ListNode<Transform> SceneRootNode;
typedef List<Transform> SceneRootList;

class VemroScene : public ThreadSharedObject
{
public:
    enum LoadingState
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };

    // The caller holds the one reference the scene starts with; Release frees it under "SceneManager".
    static VemroScene* Create(const char* path, MemLabelIdentifier objectLabel, int32_t buildIndex) noexcept;

    enum : int
    {
        kSceneManagerCount = 4, // occlusion culling, render, lightmap and navigation mesh settings
    };

    int32_t GetHandle() const noexcept { return m_Handle; }
    MemLabelIdentifier GetObjectMemoryLabel() const noexcept { return m_ObjectLabel; }
    const core::string& GetPath() const noexcept { return m_Path; }
    // The path's last component without its extension.
    const core::string& GetName() const noexcept { return m_Name; }
    const core::string& GetSharedAssetsPath() const noexcept { return m_SharedAssetsPath; }
    void SetSharedAssetsPath(const core::string& path) noexcept { m_SharedAssetsPath = path; }
    // The scene's manager of game-manager slot 25 + index (0 when it has none).
    int32_t GetSceneManagerID(int index) const noexcept { return m_Managers[index]; }
    void SetSceneManagerID(int index, int32_t instanceID) noexcept { m_Managers[index] = instanceID; }
    int32_t GetBuildIndex() const noexcept { return m_BuildIndex; }
    LoadingState GetLoadingState() const noexcept { return m_LoadingState; }
    void SetLoadingState(LoadingState state) noexcept { m_LoadingState = state; }

    SceneRootList& GetRootList() noexcept { return m_Roots; }
    const SceneRootList& GetRootList() const noexcept { return m_Roots; }
    // Links a root at the front; a node that is already linked somewhere stays where it is.
    void AddRoot(SceneRootNode& node) noexcept
    {
        if (!node.IsInList())
            m_Roots.push_front(node);
    }

protected:
    VemroScene(const char* path, MemLabelIdentifier objectLabel, int32_t buildIndex) noexcept;
    ~VemroScene() noexcept override;

private:
    friend class RuntimeSceneManager;

    int32_t m_Handle;                 // 4 bytes: drawn from the runtime identifier counter
    MemLabelIdentifier m_ObjectLabel; // 4 bytes
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    uint32_t m_GUID[4];          // 16 bytes: zero for every scene made here
    int32_t m_BuildIndex;        // 4 bytes: -1 when not in the build list
    LoadingState m_LoadingState; // 4 bytes
    int32_t m_Managers[kSceneManagerCount];
    SceneRootList m_Roots;
};

// Handles come from the same counter as runtime instance identifiers, so a handle never equals an
// object's identifier. The object model installs its counter at start-up; until then a counter of
// this module's own, in the same negative even range, serves.
typedef int32_t (*SceneHandleSource)();
void SetSceneHandleSource(SceneHandleSource source) noexcept;
