#pragma once
// The managed on-screen keyboard's calls: a managed keyboard keeps its native request in its first
// field, null once destroyed; without one every query answers "" or false and every change does
// nothing. Main thread.

void RegisterKeyboardInternalCalls() noexcept;
