#pragma once
// How a transfer in file form turns instance identifiers into (file, path) pairs and back. The
// persistent manager installs its conversion; a transfer object may be given its own (tests and
// builders pass their own identifier tables).
#include <cstdint>

struct PPtrConversion
{
    // Instance identifier -> (file identifier, path identifier); false when the object has none.
    bool (*instanceIDToLocal)(void* context, int32_t instanceID, int32_t& fileID, int64_t& pathID);
    // (file identifier, path identifier) -> instance identifier, assigning one when needed.
    int32_t (*localToInstanceID)(void* context, int32_t fileID, int64_t pathID);
    void* context;
};

void SetDefaultPPtrConversion(const PPtrConversion& conversion) noexcept;
const PPtrConversion& GetDefaultPPtrConversion() noexcept;
