#pragma once
// Shaders as scripts see them. Only the name-to-identifier lookup is here: scripts address material
// and global shader properties by identifier so that no name is hashed on every set.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{

class Shader final : public VemroEngine::Object
{
    MORLAT_CLASS(Shader, VemroEngine::Object, "VemroEngine.dll", "VemroEngine", "Shader")
    MORLAT_MEMBERS(Shader);
    Shader() = default;

    // The same identifier for the same name, whoever asked first; -1 for null.
    static int32_t PropertyToID(morlat::Ref<System::String> name);
};

} // namespace VemroEngine
