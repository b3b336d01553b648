// Render nodes are plain records; the queue has no behaviour beyond its container yet.
#include "Runtime/camera/RenderNodeQueue.h"
