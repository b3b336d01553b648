#pragma once
// The application-event messages every game object receives from the player: pause, focus, quit.
// Main thread.

// Sends `message` to the game object of every transform; `value` null sends it without argument.
void BroadcastMessageToAllGameObjects(const char* message, const bool* value) noexcept;

void BroadcastApplicationPause(bool paused) noexcept;
void BroadcastApplicationFocus(bool focused) noexcept;
void BroadcastApplicationQuit() noexcept;
