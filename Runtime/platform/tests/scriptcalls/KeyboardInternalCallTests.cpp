#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/platform/KeyboardInternalCalls.h"
#include "Runtime/platform/PlayerEntryPoints.h"

namespace KeyboardFixture
{
// Stands for the managed TouchScreenKeyboard: its native request first.
class ManagedKeyboard : public System::Object
{
    MORLAT_CLASS(ManagedKeyboard, System::Object, "KeyboardScripts.dll", "Fixture", "ManagedKeyboard")
    ManagedKeyboard() = default;
    void* keyboard;
};
} // namespace KeyboardFixture

namespace
{
template <class F>
F KeyboardCall(const char* name)
{
    const std::string full = std::string("VemroEngine.TouchScreenKeyboard::") + name;
    const void* function = morlat::ResolveInternalCall(full.c_str());
    EXPECT_NE(function, nullptr) << full;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

std::string Text(MorlatObject* keyboard)
{
    System::String* text = KeyboardCall<System::String* (*)(MorlatObject*)>("get_text")(keyboard);
    return text != nullptr ? text->ToUtf8() : std::string("<null>");
}

struct KeyboardCalls : ::testing::Test
{
    void TearDown() override
    {
        HideKeyboard();
        KeyboardDelegate::Destroy();
        SetKeyboardShowPending(false);
    }
};

TEST_F(KeyboardCalls, AManagedKeyboardWithoutANativeOneAnswersEmptyAndIgnoresChanges)
{
    MorlatObject* keyboard = morlat_object_new(KeyboardFixture::ManagedKeyboard::StaticClass());
    typedef bool (*Flag)(MorlatObject*);
    for (MorlatObject* each : {keyboard, static_cast<MorlatObject*>(nullptr)})
    {
        EXPECT_EQ(Text(each), "");
        for (const char* name : {"get_active", "get_done", "get_wasCanceled"})
            EXPECT_FALSE(KeyboardCall<Flag>(name)(each)) << name;
        KeyboardCall<void (*)(MorlatObject*, System::String*)>("set_text")(
            each, System::String::FromUtf8("typed").Get());
        KeyboardCall<void (*)(MorlatObject*, bool)>("set_active")(each, true);
        KeyboardCall<void (*)(MorlatObject*)>("Destroy")(each);
    }
    EXPECT_FALSE(KeyboardExists()) << "nothing opened the system keyboard";
    EXPECT_FALSE(IsKeyboardShowPending());
}

TEST_F(KeyboardCalls, ConstructionOpensTheKeyboardAndDestructionLeavesItsManagedSideEmpty)
{
    MorlatObject* keyboard = morlat_object_new(KeyboardFixture::ManagedKeyboard::StaticClass());
    const TouchScreenKeyboardConstructorArguments arguments{2, 1, 0, 0, 1};
    KeyboardCall<void (*)(MorlatObject*, const TouchScreenKeyboardConstructorArguments*, System::String*,
                          System::String*)>("TouchScreenKeyboard_InternalConstructorHelper")(
        keyboard, &arguments, System::String::FromUtf8("start").Get(), nullptr);
    EXPECT_NE(ScriptingObjectGetCachedPtr(keyboard), nullptr);
    EXPECT_TRUE(IsKeyboardShowPending()) << "shown at the next frame";
    ASSERT_TRUE(KeyboardExists());
    EXPECT_EQ(Text(keyboard), "start");
    KeyboardCall<void (*)(MorlatObject*, System::String*)>("set_text")(
        keyboard, System::String::FromUtf8("changed").Get());
    EXPECT_EQ(GetKeyboardText(), "changed");
    EXPECT_TRUE(KeyboardCall<bool (*)()>("get_canGetSelection")());

    KeyboardCall<void (*)(MorlatObject*)>("Destroy")(keyboard);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(keyboard), nullptr);
    EXPECT_EQ(Text(keyboard), "") << "a destroyed keyboard has no text, whatever the system keyboard holds";
    KeyboardCall<void (*)(MorlatObject*)>("Destroy")(keyboard); // twice is harmless
}
} // namespace
