#include "ScriptApi/DrivenRectTransformTracker.h"

MORLAT_DESCRIBE(VemroEngine::DrivenRectTransformTracker, r)
{
    r.method("Add", &DrivenRectTransformTracker::Add);
    r.method("Clear", &DrivenRectTransformTracker::Clear);
    r.method("StartRecording", &DrivenRectTransformTracker::StartRecording);
    r.method("StopRecording", &DrivenRectTransformTracker::StopRecording);
}
