#pragma once
// A layer mask's native form: one 32-bit mask, stored under the type name "BitField".
#include <cstdint>

struct BitField
{
    uint32_t m_Bits;
};
static_assert(sizeof(BitField) == 4, "a layer mask is one 32-bit word");
