#include "Platform/ios/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "Platform/ios/Application.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/SystemLog.h"

namespace host
{
namespace
{
constexpr int kSignals[] = {SIGINT, SIGTERM};

// Set before the handlers go in and cleared after they are out, so a handler always finds it open.
volatile sig_atomic_t s_WriteEnd = -1;
int s_ReadEnd = -1;
bool s_Installed = false;
pthread_t s_Watcher;
struct sigaction s_Previous[sizeof(kSignals) / sizeof(kSignals[0])];

void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request; nothing is lost by dropping this one.
    const ssize_t written = write(s_WriteEnd, &byte, 1);
    (void)written;
    errno = savedErrno;
}

void TerminateApplication()
{
    if (Application* application = Application::Shared())
        application->Terminate();
}

void* Watch(void*)
{
    for (;;)
    {
        char byte = 0;
        const ssize_t got = read(s_ReadEnd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file: the handlers were removed and the write end closed.
        if (got <= 0)
            return nullptr;
        RunLoop::Main().Post(&TerminateApplication);
    }
}
} // namespace

bool InstallTerminationSignalHandlers() noexcept
{
    if (s_Installed)
        return true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
        SystemLog("Cannot watch for termination signals: %s", std::strerror(errno));
        return false;
    }
    // The handler must never block on a pipe that nobody drains.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    s_ReadEnd = ends[0];
    s_WriteEnd = ends[1];
    const int failed = pthread_create(&s_Watcher, nullptr, &Watch, nullptr);
    if (failed != 0)
    {
        SystemLog("Cannot watch for termination signals: %s", std::strerror(failed));
        close(ends[0]);
        close(ends[1]);
        s_ReadEnd = -1;
        s_WriteEnd = -1;
        return false;
    }
    pthread_setname_np(s_Watcher, "HostSignals");

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        sigaction(kSignals[i], &action, &s_Previous[i]);
    s_Installed = true;
    return true;
}

void RemoveTerminationSignalHandlers() noexcept
{
    if (!s_Installed)
        return;
    s_Installed = false;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        sigaction(kSignals[i], &s_Previous[i], nullptr);
    const int writeEnd = s_WriteEnd;
    s_WriteEnd = -1;
    close(writeEnd);
    pthread_join(s_Watcher, nullptr);
    close(s_ReadEnd);
    s_ReadEnd = -1;
}

} // namespace host
