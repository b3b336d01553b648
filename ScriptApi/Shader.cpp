#include "ScriptApi/Shader.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<int32_t (*)(System::String*)>
    gPropertyToIDSlot("VemroEngine.Shader::PropertyToID(System.String)");
} // namespace

int32_t Shader::PropertyToID(morlat::Ref<System::String> name)
{
    return gPropertyToIDSlot.Get()(name.Get());
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Shader, r)
{
    r.method("PropertyToID", &Shader::PropertyToID);
}
