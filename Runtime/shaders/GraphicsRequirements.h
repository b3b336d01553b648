#pragma once
// What start-up asks of the device once its capabilities are known: the render loops the device
// can run, and whether it meets the graphics API version it was created for and linear-space
// rendering. Main thread, during graphics start-up.
#include <cstdint>
#include <string>

struct GraphicsCaps;

// Sets the pre-pass and deferred render-loop flags; physicalMemoryMB 0 means unknown.
void DeriveRenderLoopCaps(GraphicsCaps& caps, uint32_t physicalMemoryMB) noexcept;

// Why the device cannot run the player, empty when it can; renderer is the real device's renderer
// number, colorSpace the active colour space (1 linear).
std::string CheckGraphicsRequirements(const GraphicsCaps& caps, int32_t renderer,
                                      int32_t colorSpace) noexcept;
// The same for the running device and the player's settings (the null device without one).
std::string CheckGraphicsRequirements(const GraphicsCaps& caps) noexcept;
