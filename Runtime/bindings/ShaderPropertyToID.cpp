#include "Runtime/bindings/ShaderPropertyToID.h"

#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/shaders/ShaderPropertyName.h"

int32_t ShaderPropertyToID(MorlatString* name) noexcept
{
    if (name == nullptr)
        return -1;
    const core::string text = ScriptingStringToCoreString(name);
    // Not ShaderPropertyName::Init: before the registry exists Init remembers the address of its
    // output to fill in at start-up, and an output here would be a local that is gone by then.
    return ShaderPropertyName::GetID(text.c_str());
}
