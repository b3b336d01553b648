// Starts the engine on a data folder made of arbitrary bytes and runs a few frames: the global
// managers and their preload data are whatever the input holds (packed as DataFolderPack.h says),
// so every setting a manager reads from its file, and every step that uses it, meets bad values.
//
// Each input runs in a child process forked from a parent that has only the runtime below the
// engine up: the child starts the player, runs its frames, shuts it down and ends, so nothing an
// input does reaches the next one. A child is also the only way to survive settings the engine
// refuses by ending the process at once (old build settings do that); such an input is simply
// rejected. The child hands its coverage counters back through shared memory, so the fuzzer is
// still guided by what each input reached. Sanitizer reports in the child end it with a status of
// their own; the parent then aborts, which makes the fuzzer keep the input as a crash.
//
// Time comes from a clock the child moves by one display refresh per frame, and the parent gives a
// child a fixed time to finish: every input is bounded.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "fuzz/support/CoverageCounters.h"
#include "tools/datafolder/DataFolderPack.h"

namespace
{
constexpr int kFrames = 4;
constexpr double kRefresh = 1.0 / 60.0;
// Far above what a start-up, four frames and a shut-down take even under the sanitizers.
constexpr int kChildBoundMilliseconds = 30000;
// What a sanitizer's report ends the child with; the engine itself exits with 0 or 1.
constexpr int kSanitizerExitStatus = 77;

// In the engine's own memory file system: nothing reaches the disk, so nothing is left behind
// however a run ends.
const char* const kAppFolder = "mem:/Fuzz.app";
const char* const kDataFolder = "mem:/Fuzz.app/Data";

double s_Now = 0.0;

// Shared with every child: whether it got through its run, and its counters.
uint32_t* s_ChildFinished = nullptr;
uint8_t* s_ChildCounters = nullptr;
uint8_t* s_Counters = nullptr;
size_t s_CounterCount = 0;

GfxDevice* CreateFuzzGfxDevice(GfxDeviceRenderer)
{
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES20);
    device->Init();
    return device;
}

double FuzzClock()
{
    return s_Now;
}

// Start-up failures and rejected files are logged; a fuzz run would drown in them.
bool Quiet(int, const char*, va_list)
{
    return false;
}

bool Initialize()
{
    SetConsoleLogHook(&Quiet);
    // The runtime below the engine (allocators, file system, static initialisers) starts once per
    // process; every child inherits it as the player would find it at launch.
    RuntimePreInitialize();
    GetFileSystem()->MountMemoryFileSystem();

    s_Counters = fuzzsupport::CoverageCounters();
    s_CounterCount = fuzzsupport::CoverageCounterCount();
    void* shared = mmap(nullptr, sizeof(uint64_t) + s_CounterCount, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
    {
        std::perror("cannot share coverage with the child runs");
        std::abort();
    }
    s_ChildFinished = static_cast<uint32_t*>(shared);
    s_ChildCounters = static_cast<uint8_t*>(shared) + sizeof(uint64_t);
    return true;
}

// The child: the player's start-up order on the input's data folder, with the failures that would
// end the process taken as a rejected input instead; its frames; its shut-down. Input from a person
// is no part of a data folder: the frames run without it.
[[noreturn]] void RunChild(const uint8_t* data, size_t size)
{
    const datafolder::PackedDataFolder folder = datafolder::UnpackDataFolder(data, size);
    CreateDirectory(core::string(kAppFolder));
    CreateDirectory(core::string(kDataFolder));
    const bool written = WriteBytesToFile(folder.managers, folder.managersSize,
                                          core::string(kDataFolder) + "/globalgamemanagers") &&
                         WriteBytesToFile(folder.assets, folder.assetsSize,
                                          core::string(kDataFolder) + "/globalgamemanagers.assets");

    if (written)
    {
        SetTimeSinceStartupClock(&FuzzClock);
        // No shell selects a rendering API here: the device comes from the test factory.
        SetRealGfxDeviceFactoryForTests(&CreateFuzzGfxDevice);
        // Made before the start-up, which then keeps it: one worker takes the same paths as several,
        // and a child pays for every thread it starts.
        CreateJobQueue("Vemro Job System", "Worker Thread", 1);
        if (PlayerInitEngineNoGraphics(kDataFolder, kAppFolder) && InitializeGfxDevice(0) != nullptr &&
            PlayerInitEngineGraphics())
        {
            VemroLoadFirstScene();
            for (int frame = 0; frame < kFrames; ++frame)
            {
                s_Now += kRefresh;
                VemroRunFrame();
            }
        }
        if (IsEngineInitialized())
            PlayerShutdown(true);
        DestroyGfxDevice();
    }

    if (s_CounterCount != 0)
        std::memcpy(s_ChildCounters, s_Counters, s_CounterCount);
    *s_ChildFinished = 1;
    _exit(0);
}

// Waits for the child, at most the bound; false when it is still running then.
bool WaitForChild(int finishedPipe, pid_t child, int& status)
{
    pollfd wait = {finishedPipe, POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&wait, 1, kChildBoundMilliseconds);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
} // namespace

// Each sanitizer ends the child with its own status, and undefined behaviour stops a run like a
// crash: reported and carried on, it would pass unseen.
extern "C" const char* __asan_default_options()
{
    return "exitcode=77";
}
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:exitcode=77";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;

    *s_ChildFinished = 0;
    int finished[2];
    if (pipe2(finished, O_CLOEXEC) != 0)
    {
        std::perror("cannot watch a child run");
        std::abort();
    }
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror("cannot fork a child run");
        std::abort();
    }
    if (child == 0)
    {
        close(finished[0]);
        // A parent stopped by the fuzzer's own time-out takes its child with it (and one that is
        // already gone by now cannot).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        RunChild(data, size);
    }
    // The child's end closes when it exits, however it exits.
    close(finished[1]);
    int status = 0;
    const bool ended = WaitForChild(finished[0], child, status);
    close(finished[0]);

    if (!ended)
    {
        std::fprintf(stderr, "player_data_folder: the engine did not finish this input within %d s\n",
                     kChildBoundMilliseconds / 1000);
        std::abort();
    }
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerExitStatus))
    {
        std::fprintf(stderr,
                     "player_data_folder: the engine failed on this input (%s %d); its report is above\n",
                     WIFSIGNALED(status) ? "signal" : "status",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::abort();
    }
    // Any other end before the run finished is the engine refusing the data by ending the process,
    // as it does by design: a rejected input, with nothing to learn from.
    if (*s_ChildFinished != 0)
        for (size_t i = 0; i < s_CounterCount; ++i)
            s_Counters[i] |= s_ChildCounters[i];
    return 0;
}
