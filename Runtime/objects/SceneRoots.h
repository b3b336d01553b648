#pragma once
// Root transforms entering and leaving their scene's root list.
//
// Each root Transform carries its own link (a SceneRootNode whose owner is the Transform) and a
// pointer to its scene; these functions keep the two in step. Main thread only.
#include "Runtime/content/VemroScene.h"

class Transform;

// Nothing when the transform is already linked; otherwise links it at the front of the scene's
// root list and gives it the scene.
void AddRootToScene(VemroScene& scene, Transform& transform) noexcept;
// Unlinks the transform when it is linked and clears its scene.
void RemoveRootFromScene(Transform& transform, bool flag = false) noexcept;
// Unlinks every root of the scene and clears their scene pointers; the objects stay alive.
void DetachSceneRoots(VemroScene& scene) noexcept;
