#include "ScriptApi/GUIUtility.h"

#include "Platform/morlat/MorlatApi.h"

namespace VemroEngine
{

int32_t GUIUtility::s_SkinMode;
int32_t GUIUtility::s_OriginalID;

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t)
{
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
}

void GUIUtility::EndGUI(int32_t) {}

bool GUIUtility::EndGUIFromException(morlat::Ref<System::Exception> exception)
{
    return ShouldRethrowException(exception);
}

bool GUIUtility::ShouldRethrowException(morlat::Ref<System::Exception> exception)
{
    // Exact classes on purpose: a class derived from the wrapper is not the wrapper, and one
    // derived from ExitGUIException is the script's own failure.
    MorlatClass* wrapper = System::Reflection::TargetInvocationException::StaticClass();
    while (!exception.IsNull() && morlat_object_get_class(exception.Get()) == wrapper &&
           !exception->get_InnerException().IsNull())
        exception = exception->get_InnerException();
    return !exception.IsNull() && morlat_object_get_class(exception.Get()) == ExitGUIException::StaticClass();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::GUIUtility, r)
{
    r.method("BeginGUI", &GUIUtility::BeginGUI);
    r.method("EndGUI", &GUIUtility::EndGUI);
    r.method("EndGUIFromException", &GUIUtility::EndGUIFromException);
    r.method("ShouldRethrowException", &GUIUtility::ShouldRethrowException);
}
