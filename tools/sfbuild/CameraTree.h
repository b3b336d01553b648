#pragma once
// The stored layout of a camera, written by hand so that tests and fuzz seeds do not depend on the
// engine's own transfer: the component's owner and switch, then the camera's settings (version 2).
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace sfbuild
{
// With `olderOrthographicName` the orthographic switch carries the name older data used for it.
TreeNodes CameraTree(bool olderOrthographicName = false);
} // namespace sfbuild
