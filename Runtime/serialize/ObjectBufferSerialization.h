#pragma once
// An object's serialized state in a byte buffer in memory, and back. Calling thread, no locks.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class Object;

// Replaces the buffer's content with the object's state written with the options.
void SerializeObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options) noexcept;
// Reads the object's state from the buffer; reading fewer bytes than the buffer holds is fine.
void DeserializeObjectFromBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options) noexcept;
