#pragma once
// SIGINT and SIGTERM end the application the way the system ends an app on the phone: the
// application terminates (its delegate hears applicationWillTerminate and shuts the player down)
// and the main run loop stops, so the process leaves through its normal exit.
//
// The handler does only what is safe in a signal handler: it writes one byte to a pipe. A watcher
// thread reads the pipe and posts the termination to the main run loop, which runs it on the main
// thread at its next pass, between frames (a real-clock wait is woken by the post). The handler is
// installed with SA_RESETHAND: a second signal, when the first could not end a run that no longer
// reaches its run loop, takes the default action and ends the process at once.
//
// Install and Remove: main thread only. Installing twice does nothing.
namespace host
{

// False, with nothing installed, when the pipe or the watcher thread cannot be made.
bool InstallTerminationSignalHandlers() noexcept;
// Puts back the actions that were there before and stops the watcher. A signal that arrived but
// was not acted on yet is dropped.
void RemoveTerminationSignalHandlers() noexcept;

} // namespace host
