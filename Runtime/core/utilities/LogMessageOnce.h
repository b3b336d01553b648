#pragma once
// Repeated warnings and errors are logged once: the same text, mode and object are logged only the
// first time, until ClearLogMessagesOnce (before each scene load) lets them appear again. Before
// the runtime initialisers ran and after the clean-ups, every call logs.
//
// Main thread only, like the callers' frame work: the set of logged messages has no lock.

void LogMessageOnce(const char* message, int mode, int instanceID) noexcept;
void ClearLogMessagesOnce() noexcept;
