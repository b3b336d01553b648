#pragma once
// The built-in time vectors every shader may read: time, its sines and cosines, time modulo pi
// and the frame's delta values. Main thread, once per frame and per camera.

struct BuiltinShaderParamValues;

// t is the given time when it is 0 or more, else the time since the level loaded; the deltas come
// from the time manager. Writes into the global device's built-in values (nothing without one).
void SetShaderTimeParameters(float time) noexcept;
// The same with every input given, into one device's values.
void SetShaderTimeParametersOn(BuiltinShaderParamValues& values, float time, float deltaTime,
                               float secondDeltaTime) noexcept;
