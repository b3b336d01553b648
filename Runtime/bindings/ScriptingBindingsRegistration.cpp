#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include "Platform/morlat/InternalCall.h"

void RegisterAllInternalCalls() noexcept
{
    const InternalCallTable tables[] = {
        GetDebugBindingsTable(),         GetPlayerBindingsTable(),      GetApplicationBindingsTable(),
        GetTimeBindingsTable(),          GetTransformBindingsTable(),   GetObjectBindingsTable(),
        GetMonoBehaviourBindingsTable(), GetPlayableBindingsTable(),    GetNetworkViewBindingsTable(),
        GetMathBindingsTable(),          GetResourcesBindingsTable(),   GetWebRequestBindingsTable(),
        GetWWWBindingsTable(),           GetJsonUtilityBindingsTable(), GetCameraBindingsTable(),
        GetGraphicsBindingsTable(),      GetMeshBindingsTable(),
        GetRenderTextureBindingsTable(), GetGLBindingsTable(),
        GetLightingBindingsTable(),
        GetTexture3DBindingsTable(),
    };
    for (const InternalCallTable& table : tables)
        morlat::RegisterInternalCalls(table.entries, table.count);
}
