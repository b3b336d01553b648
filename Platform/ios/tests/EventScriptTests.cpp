#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/ios/Device.h"
#include "Platform/ios/EventScript.h"
#include "Platform/ios/RunLoop.h"
#include "TestSupport/TempFolder.h"

using namespace host;

namespace
{
std::vector<ScriptedEvent> ParseOk(const std::string& text)
{
    std::vector<ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(ParseEventScript(text, events, error)) << error;
    return events;
}

ScriptedEvent ParseOne(const std::string& line)
{
    const std::vector<ScriptedEvent> events = ParseOk(line);
    EXPECT_EQ(events.size(), 1u) << line;
    return events.empty() ? ScriptedEvent() : events[0];
}
} // namespace

TEST(EventScriptParsing, ReadsEveryKindOfEvent)
{
    struct Case
    {
        const char* line;
        uint64_t frame;
        ScriptedEventKind kind;
        int number;
        double x, y, z;
    };
    const Case cases[] = {
        {"3 touch began 0 333.5 187.5", 3, ScriptedEventKind::TouchBegan, 0, 333.5, 187.5, 0},
        {"3 touch moved 7 -1e1 2", 3, ScriptedEventKind::TouchMoved, 7, -10, 2, 0},
        {"4 touch ended 0 0 0", 4, ScriptedEventKind::TouchEnded, 0, 0, 0, 0},
        {"4 touch cancelled 12", 4, ScriptedEventKind::TouchCancelled, 12, 0, 0, 0},
        {"10 rotate portrait", 10, ScriptedEventKind::Rotate, 1, 0, 0, 0},
        {"10 rotate portrait-upside-down", 10, ScriptedEventKind::Rotate, 2, 0, 0, 0},
        {"10 rotate landscape-left", 10, ScriptedEventKind::Rotate, 3, 0, 0, 0},
        {"10 rotate landscape-right", 10, ScriptedEventKind::Rotate, 4, 0, 0, 0},
        {"10 rotate face-up", 10, ScriptedEventKind::Rotate, 5, 0, 0, 0},
        {"10 rotate face-down", 10, ScriptedEventKind::Rotate, 6, 0, 0, 0},
        {"5 keyboard done", 5, ScriptedEventKind::KeyboardDone, 0, 0, 0, 0},
        {"6 accelerometer 1 0 -0.5", 6, ScriptedEventKind::Accelerometer, 0, 1, 0, -0.5},
        {"6 gyroscope 0.25 .5 -2", 6, ScriptedEventKind::Gyroscope, 0, 0.25, 0.5, -2},
        {"7 controller 2 pause", 7, ScriptedEventKind::ControllerPause, 2, 0, 0, 0},
        {"7 controller 2 disconnect", 7, ScriptedEventKind::ControllerDisconnect, 2, 0, 0, 0},
        {"8 resign", 8, ScriptedEventKind::ResignActive, 0, 0, 0, 0},
        {"8 background", 8, ScriptedEventKind::EnterBackground, 0, 0, 0, 0},
        {"8 foreground", 8, ScriptedEventKind::EnterForeground, 0, 0, 0, 0},
        {"8 active", 8, ScriptedEventKind::BecomeActive, 0, 0, 0, 0},
        {"8 memory-warning", 8, ScriptedEventKind::MemoryWarning, 0, 0, 0, 0},
        {"9 terminate", 9, ScriptedEventKind::Terminate, 0, 0, 0, 0},
        {"  0\ttouch\tbegan  1 2 3", 0, ScriptedEventKind::TouchBegan, 1, 2, 3, 0},
    };
    for (const Case& c : cases)
    {
        const ScriptedEvent event = ParseOne(c.line);
        EXPECT_EQ(event.frame, c.frame) << c.line;
        EXPECT_EQ(event.kind, c.kind) << c.line;
        EXPECT_EQ(event.number, c.number) << c.line;
        EXPECT_EQ(event.x, c.x) << c.line;
        EXPECT_EQ(event.y, c.y) << c.line;
        EXPECT_EQ(event.z, c.z) << c.line;
    }
}

TEST(EventScriptParsing, KeepsTextControllerAndURLDetails)
{
    const ScriptedEvent typed =
        ParseOne("5 keyboard text  two  spaces\\tand a tab \\\\ \\u{D55C}\\u{1F600}\\n");
    EXPECT_EQ(typed.kind, ScriptedEventKind::KeyboardText);
    // The text is everything after the one blank that ends "text".
    EXPECT_EQ(typed.text, " two  spaces\tand a tab \\ \xED\x95\x9C\xF0\x9F\x98\x80\n");
    EXPECT_EQ(ParseOne("5 keyboard text").text, "");

    const ScriptedEvent connect = ParseOne("1 controller 3 connect basic wireless Acme Pad 2");
    EXPECT_EQ(connect.kind, ScriptedEventKind::ControllerConnect);
    EXPECT_EQ(connect.number, 3);
    EXPECT_FALSE(connect.extended);
    EXPECT_FALSE(connect.wired);
    EXPECT_EQ(connect.text, "Acme Pad 2");
    const ScriptedEvent bare = ParseOne("1 controller 1 connect extended wired");
    EXPECT_TRUE(bare.extended);
    EXPECT_TRUE(bare.wired);
    EXPECT_EQ(bare.text, "");

    const ScriptedEvent press = ParseOne("2 controller 1 press left-trigger");
    EXPECT_EQ(press.kind, ScriptedEventKind::ControllerPress);
    EXPECT_EQ(press.button, ControllerButtonName::LeftTrigger);
    EXPECT_EQ(ParseOne("2 controller 1 release y").button, ControllerButtonName::Y);

    const ScriptedEvent url = ParseOne("9 open-url vemro://open?x=1 com.example.mail");
    EXPECT_EQ(url.kind, ScriptedEventKind::OpenURL);
    EXPECT_EQ(url.text, "vemro://open?x=1");
    EXPECT_EQ(url.source, "com.example.mail");
    EXPECT_EQ(ParseOne("9 open-url vemro://x").source, "");

    const ScriptedEvent close = ParseOne("4 press Close");
    EXPECT_EQ(close.kind, ScriptedEventKind::PressButton);
    EXPECT_EQ(close.text, "Close");
    EXPECT_EQ(ParseOne("4 press Sign  in").text, "Sign  in");
}

TEST(EventScriptParsing, SkipsCommentsAndBlankLinesAndTakesWindowsLineEnds)
{
    const std::vector<ScriptedEvent> events =
        ParseOk("# a comment\r\n\r\n   \n  # indented comment\n2 resign\r\n1 active");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ScriptedEventKind::ResignActive);
    EXPECT_EQ(events[1].kind, ScriptedEventKind::BecomeActive);
    EXPECT_TRUE(ParseOk("").empty());
}

TEST(EventScriptParsing, RefusesALineThatIsNoEventAndNamesIt)
{
    struct Case
    {
        const char* text;
        const char* error; // the start of the message
    };
    const Case cases[] = {
        {"touch began 0 1 2", "line 1: a line begins with its frame"},
        {"-1 resign", "line 1: a line begins with its frame"},
        {"99999999999999999999 resign", "line 1: a line begins with its frame"},
        {"1", "line 1: the frame has no event"},
        {"# ok\n1 jump", "line 2: unknown event \"jump\""},
        {"1 touch", "line 1: touch needs a phase"},
        {"1 touch pressed 0 1 1", "line 1: unknown touch phase \"pressed\""},
        {"1 touch began 0 1", "line 1: touch needs a finger and a point"},
        {"1 touch began 0 1 2 3", "line 1: touch needs a finger and a point"},
        {"1 touch began -3 1 2", "line 1: a finger is a whole number"},
        {"1 touch began 0 nan 2", "line 1: a point needs two finite numbers"},
        {"1 touch began 0 1e999 2", "line 1: a point needs two finite numbers"},
        {"1 touch began 0 0x10 2", "line 1: a point needs two finite numbers"},
        {"1 touch cancelled", "line 1: touch cancelled needs a finger"},
        {"1 press", "line 1: press needs the title of a button"},
        {"1 press  ", "line 1: press needs the title of a button"},
        {"1 rotate sideways", "line 1: rotate needs an orientation"},
        {"1 rotate 3", "line 1: rotate needs an orientation"},
        {"1 keyboard", "line 1: keyboard needs text <text> or done"},
        {"1 keyboard done now", "line 1: keyboard needs text <text> or done"},
        {"1 keyboard text a\\", "line 1: a backslash ends the text"},
        {"1 keyboard text \\q", "line 1: unknown escape \\q"},
        {"1 keyboard text \\u{}", "line 1: \\u needs a code point"},
        {"1 keyboard text \\u{D800}", "line 1: \\u{...} is not a character"},
        {"1 keyboard text \\u{110000}", "line 1: \\u{...} is not a character"},
        {"1 keyboard text \\u{12G}", "line 1: \\u{...} holds a hexadecimal number"},
        {"1 accelerometer 1 2", "line 1: accelerometer needs three numbers"},
        {"1 gyroscope 1 2 inf", "line 1: a reading is not a finite number"},
        {"1 controller 0 pause", "line 1: a controller is a whole number from 1"},
        {"1 controller 1", "line 1: controller needs a number and an action"},
        {"1 controller 1 connect fancy wired", "line 1: controller connect needs extended or basic"},
        {"1 controller 1 connect basic", "line 1: controller connect needs extended or basic"},
        {"1 controller 1 press z", "line 1: controller press needs a button"},
        {"1 controller 1 pause now", "line 1: controller pause takes nothing more"},
        {"1 controller 1 explode", "line 1: unknown controller action \"explode\""},
        {"1 resign now", "line 1: resign takes nothing more"},
        {"1 open-url", "line 1: open-url needs a URL"},
        {"1 open-url a b c", "line 1: open-url needs a URL"},
    };
    for (const Case& c : cases)
    {
        std::vector<ScriptedEvent> events(1);
        events[0].frame = 77;
        std::string error;
        const std::string text = c.text;
        EXPECT_FALSE(ParseEventScript(text, events, error)) << text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << text << " -> " << error;
        // What the caller had is kept.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].frame, 77u);
    }
    // A NUL inside a line, which a C string cannot carry into the table above.
    std::vector<ScriptedEvent> events;
    std::string error;
    EXPECT_FALSE(ParseEventScript(std::string("1 resign\n2 res\0ign", 18), events, error));
    EXPECT_EQ(error, "line 2: a NUL character");
}

TEST(EventScriptFiles, ReadsAFileAndSaysWhyOneCannotBeRead)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string good = folder.Path("good.txt");
    std::ofstream(good) << "1 touch began 0 10 10\n2 touch ended 0 10 10\n";
    std::vector<ScriptedEvent> events;
    std::string error;
    ASSERT_TRUE(ReadEventScriptFile(good.c_str(), events, error)) << error;
    EXPECT_EQ(events.size(), 2u);

    const std::string bad = folder.Path("bad.txt");
    std::ofstream(bad) << "1 resign\n\n3 fly\n";
    EXPECT_FALSE(ReadEventScriptFile(bad.c_str(), events, error));
    EXPECT_EQ(error, "events file \"" + bad + "\", line 3: unknown event \"fly\"");
    EXPECT_EQ(events.size(), 2u);

    const std::string missing = folder.Path("missing.txt");
    EXPECT_FALSE(ReadEventScriptFile(missing.c_str(), events, error));
    EXPECT_EQ(error, "cannot read the events file \"" + missing + "\": No such file or directory");
    EXPECT_FALSE(ReadEventScriptFile(folder.Path().c_str(), events, error)) << "a folder is no script";
}

TEST(EventScriptFiles, TheScriptsKeptInTheRepositoryAreValid)
{
    const std::string root = VEMRO_SOURCE_DIR;
    for (const char* path :
         {"/Player/events/tap-and-rotate.txt", "/fuzz/corpus/event_script/every_event.txt",
          "/fuzz/corpus/event_script/keyboard.txt", "/fuzz/corpus/event_script/controllers.txt"})
    {
        std::vector<ScriptedEvent> events;
        std::string error;
        EXPECT_TRUE(ReadEventScriptFile((root + path).c_str(), events, error)) << error;
        EXPECT_FALSE(events.empty()) << path;
    }
}

TEST(EventQueueing, PostsTheEventsDueBeforeAFiringInFrameThenLineOrder)
{
    VirtualClock clock;
    RunLoop loop(clock);
    EventQueue queue;
    // Turning the device is seen on the device even without an application: the last event of a
    // frame decides how it is held.
    queue.Schedule(ParseOk("3 rotate face-up\n1 rotate face-down\n3 rotate portrait-upside-down\n"
                           "0 rotate landscape-left\n5 rotate portrait"));
    ASSERT_EQ(queue.Pending(), 5u);
    Device& device = Device::Current();
    device.BeginGeneratingDeviceOrientationNotifications();

    queue.PostDue(1, loop);
    EXPECT_EQ(queue.Pending(), 3u);
    EXPECT_EQ(device.Orientation(), kDeviceOrientationPortrait) << "posted, not yet delivered";
    EXPECT_TRUE(loop.AcceptInput());
    EXPECT_EQ(device.Orientation(), kDeviceOrientationFaceDown);

    queue.PostDue(2, loop);
    EXPECT_FALSE(loop.AcceptInput());

    queue.PostDue(4, loop);
    EXPECT_EQ(queue.Pending(), 1u);
    loop.AcceptInput();
    EXPECT_EQ(device.Orientation(), kDeviceOrientationPortraitUpsideDown);

    queue.Clear();
    EXPECT_EQ(queue.Pending(), 0u);
    device.Reset();
}
