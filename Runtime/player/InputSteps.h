#pragma once
// The input manager's per-frame steps, for the player loop's step table. Each does nothing while
// no input manager is loaded. Main thread only.

// Early update: when the world plays this frame, the axes advance by the active delta time.
void InputProcessStep();
// Update: remembers whether a reset of the input was requested before the GUI ran.
void InputSnapshotStep();
// End of frame: clears this frame's key-down and key-up sets, mouse movement and typed text.
void InputEndOfFrameStep();
// End of frame: empties the immediate-mode GUI's input event queue.
void ClearGUIEventsStep();
// End of frame: resets all input when a reset was requested after the snapshot.
void InputResetIfRequestedStep();
