#include "Runtime/objects/SceneRoots.h"

#include "Runtime/objects/Transform.h"

void AddRootToScene(VemroScene& scene, Transform& transform) noexcept
{
    // A linked root keeps its scene too: a scene pointer that disagrees with the list the root is
    // linked in would make the transform report one scene while another scene unloads it.
    SceneRootNode& link = transform.GetRootListLinkInternal();
    if (link.IsInList())
        return;
    scene.AddRoot(link);
    transform.SetSceneInternal(&scene);
}

void RemoveRootFromScene(Transform& transform, bool flag) noexcept
{
    transform.GetRootListLinkInternal().RemoveFromList();
    transform.SetSceneInternal(nullptr);
}

void DetachSceneRoots(VemroScene& scene) noexcept
{
    SceneRootList& roots = scene.GetRootList();
    while (!roots.empty())
        RemoveRootFromScene(*roots.front()->GetData());
}
