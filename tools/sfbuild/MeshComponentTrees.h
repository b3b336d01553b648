#pragma once
// The stored layouts of the mesh filter and the mesh renderer, written by hand so that tests and
// fuzz seeds do not depend on the engine's own transfer.
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace sfbuild
{
// With `olderMeshName` the mesh pointer carries the name older data used for it.
TreeNodes MeshFilterTree(bool olderMeshName = false);
TreeNodes MeshRendererTree();
} // namespace sfbuild
