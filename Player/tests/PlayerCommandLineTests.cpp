// vemro-player as a user meets it: its options, the bundle it is pointed at, the signals that end
// it and the line it leaves at exit. Each case runs the real executable in a process of its own.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport/ChildProcess.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/DataFolderBuilder.h"

namespace
{
using vemro_test::ChildExit;
using vemro_test::ChildProcess;

constexpr double kBound = 60.0;
const char* const kLaunched = "-> applicationDidFinishLaunching()";
const char* const kTerminated = "-> applicationWillTerminate()";

std::vector<std::string> PlayerArgs(std::vector<std::string> args)
{
    args.insert(args.begin(), VEMRO_PLAYER);
    return args;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The exit line's frame count, or -1 when the output has no exit line.
long long FramesInExitLine(const std::string& out)
{
    const size_t at = out.rfind("vemro-player: ");
    long long frames = -1;
    double seconds = 0.0;
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at, "vemro-player: %lld frames in %lf s\n", &frames, &seconds) != 2)
        return -1;
    return frames;
}

// A bundle with a data folder written by the project's builder.
void WriteBundle(const std::string& bundle)
{
    std::filesystem::create_directories(bundle + "/Data");
    ASSERT_TRUE(datafolder::WriteDataFolder(bundle + "/Data", datafolder::DefaultGlobalManagers()));
}

TEST(PlayerOptions, EachCommandLineEndsAsItShould)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* out; // must appear on standard output ("" for nothing in particular)
        const char* err; // must appear on standard error
        bool runs;       // whether the application is started at all
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: vemro-player [--bundle DIR]", "", false},
        {{"-h", "--frames=oops"}, 0, "usage: vemro-player [--bundle DIR]", "", false},
        {{"--bundle=/srv/app"},
         2,
         "",
         "vemro-player: \"--bundle=/srv/app\": write the value as an argument",
         false},
        {{"--frames=5"},
         2,
         "",
         "\"--frames=5\": write the value as an argument of its own: --frames 5",
         false},
        {{"--fames", "5"}, 2, "", "vemro-player: unknown option \"--fames\"", false},
        {{"--frames", "ten"}, 2, "", "--frames needs a positive whole number, not \"ten\"", false},
        {{"--frames"}, 2, "", "--frames needs a value", false},
        {{"--frames", "3", "-batchmode", "-some-engine-option"}, 0, kTerminated, "", true},
        {{"--realtime", "--frames", "2"}, 0, kTerminated, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.front());
        const ChildExit result = ChildProcess::Run(PlayerArgs(c.args), std::string(), kBound);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        EXPECT_TRUE(Contains(result.out, c.out)) << result.out;
        EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
        EXPECT_EQ(Contains(result.out, kLaunched), c.runs) << result.out;
        if (c.status == 2)
        {
            EXPECT_TRUE(Contains(result.err, "usage: vemro-player")) << result.err;
        }
        // The exit line belongs to runs, not to the usage.
        EXPECT_EQ(FramesInExitLine(result.out) >= 0, c.runs) << result.out;
    }
}

TEST(PlayerOptions, TheExitLineCountsTheFramesRun)
{
    const ChildExit result = ChildProcess::Run(PlayerArgs({"--frames", "7"}), std::string(), kBound);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(FramesInExitLine(result.out), 7) << result.out;
    // Last: after the shut-down, not somewhere in the middle.
    EXPECT_LT(result.out.find(kTerminated), result.out.rfind("vemro-player: 7 frames in ")) << result.out;
}

// Each display-link firing leaves one PNG named by its number, of the screen's pixel size (the sample
// bundle is played in landscape); the frame the shell presents while it shows the game's views
// belongs to no firing and leaves none.
TEST(PlayerOptions, DumpsTheFrameOfEachFiringAsAPngOfTheScreensSize)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string out = folder.Path("frames");
    const ChildExit result =
        ChildProcess::Run(PlayerArgs({"--frames", "3", "--dump-frames", out}), std::string(), kBound);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "vemro-player: 3 presented frames written to " + out)) << result.out;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));
    for (const std::string& name : files)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, (out + "/" + name).c_str())) << name;
        EXPECT_EQ(image.width, 1334u);
        EXPECT_EQ(image.height, 750u);
        png_image_free(&image);
    }
}

TEST(PlayerOptions, AFailedStartUpStillLeavesTheExitLine)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::filesystem::create_directories(folder.Path("Empty.app/Data"));
    const ChildExit result = ChildProcess::Run(
        PlayerArgs({"--bundle", folder.Path("Empty.app"), "--frames", "3"}), std::string(), kBound);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(FramesInExitLine(result.out), 0) << result.out;
}

// The engine resolves names against its data folder: a relative bundle must reach it already
// resolved, once, against the folder the player was started in.
TEST(PlayerBundle, ARelativeBundleIsFoundFromTheFolderThePlayerStartsIn)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    WriteBundle(folder.Path("fx/good"));
    std::filesystem::create_directories(folder.Path("elsewhere"));

    struct Case
    {
        const char* cwd;
        const char* bundle;
    };
    for (const Case& c : {Case{"", "fx/good"}, Case{"", "./fx/good/"}, Case{"elsewhere", "../fx/good"}})
    {
        SCOPED_TRACE(c.bundle);
        const ChildExit result = ChildProcess::Run(PlayerArgs({"--bundle", c.bundle, "--frames", "3"}),
                                                   folder.Path(c.cwd), kBound);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(FramesInExitLine(result.out), 3) << result.out;
    }

    // A missing one is reported under the one path it stands for, not the data folder twice over.
    const ChildExit missing =
        ChildProcess::Run(PlayerArgs({"--bundle", "fx/missing", "--frames", "3"}), folder.Path(""), kBound);
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Contains(missing.out, "No GlobalGameManagers file was found at " +
                                          folder.Path("fx/missing/Data") + ", quitting player!"))
        << missing.out;
}

// The system ending the app: the application terminates through its delegate, the player shuts
// down, and the process leaves normally with its exit line.
TEST(PlayerSignals, SigintAndSigtermEndTheRunThroughTermination)
{
    struct Case
    {
        int signal;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {SIGTERM, {"--realtime"}},
        {SIGINT, {"--realtime", "--frames", "100000"}},
        {SIGTERM, {"--frames", "1000000000"}},
        {SIGINT, {"--frames", "1000000000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signal);
        SCOPED_TRACE(c.args.back());
        ChildProcess child;
        ASSERT_TRUE(child.Start(PlayerArgs(c.args)));
        // The handlers are in before the application launches; the engine line comes from the
        // first activation, so the run is in its frames when the signal arrives.
        ASSERT_TRUE(child.WaitForOutput("Initialize engine version", kBound));
        child.Signal(c.signal);
        const ChildExit result = child.Wait(kBound);
        EXPECT_EQ(result.signal, 0) << "killed by the signal instead of terminating";
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        ASSERT_TRUE(Contains(result.out, kTerminated)) << result.out;
        const long long frames = FramesInExitLine(result.out);
        EXPECT_GE(frames, 0) << result.out;
        EXPECT_LT(frames, 1000000000LL);
        EXPECT_LT(result.out.find(kTerminated), result.out.rfind("vemro-player: ")) << result.out;
    }
}
} // namespace
