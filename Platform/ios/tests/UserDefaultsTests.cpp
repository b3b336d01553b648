#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/ios/SystemLog.h"
#include "Platform/ios/UserDefaults.h"
#include "TestSupport/TempFolder.h"

namespace
{
std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string& DefaultsLogText()
{
    static std::string text;
    return text;
}

void DefaultsLogSink(const char* text)
{
    DefaultsLogText() += text;
    DefaultsLogText() += '\n';
}
} // namespace

TEST(UserDefaults, ValuesKeepTheirTypesThroughTheFile)
{
    vemro_test::TempFolder folder;
    const std::string path = folder.Path("Library/Preferences/com.example.game.plist");
    {
        host::UserDefaults store(path);
        store.SetInteger("i", -7);
        store.SetFloat("f", 0.5f);
        // Beyond an integer's range: its integer reading saturates.
        store.SetFloat("huge", -6.0e34f);
        store.SetBool("b", true);
        store.SetString("s", "text");
        store.SetInteger("gone", 1);
        store.RemoveObjectForKey("gone");
        ASSERT_TRUE(store.Synchronize());
    }
    host::UserDefaults again(path);
    struct Case
    {
        const char* key;
        host::DefaultsObject::Kind kind;
        char typeCode;
        int64_t integer;
        double real;
        const char* text;
    };
    const Case cases[] = {
        {"i", host::DefaultsObject::Kind::Number, 'q', -7, -7.0, ""},
        {"f", host::DefaultsObject::Kind::Number, 'd', 0, 0.5, ""},
        {"huge", host::DefaultsObject::Kind::Number, 'd', INT64_MIN, double(-6.0e34f), ""},
        {"b", host::DefaultsObject::Kind::Number, 'c', 1, 1.0, ""},
        {"s", host::DefaultsObject::Kind::String, '\0', 0, 0.0, "text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        host::DefaultsObject value;
        ASSERT_TRUE(again.ValueForKey(c.key, value));
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.typeCode, c.typeCode);
        EXPECT_EQ(value.integerValue, c.integer);
        EXPECT_EQ(value.realValue, c.real);
        EXPECT_EQ(value.text, c.text);
    }
    host::DefaultsObject none;
    EXPECT_FALSE(again.ValueForKey("gone", none));
    EXPECT_EQ(none.kind, host::DefaultsObject::Kind::None);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(UserDefaults, NothingIsWrittenUntilSomethingChanges)
{
    vemro_test::TempFolder folder;
    const std::string path = folder.Path("prefs.plist");
    host::UserDefaults store(path);
    host::DefaultsObject value;
    store.ValueForKey("x", value);
    store.RemoveObjectForKey("x");
    EXPECT_TRUE(store.Synchronize());
    EXPECT_FALSE(std::filesystem::exists(path));
}

namespace
{
// A binary property list of the given objects (each already encoded), one-byte offsets and
// references, the first object at the top.
std::string BinaryPropertyList(const std::vector<std::string>& objects)
{
    std::string bytes = "bplist00";
    std::string offsets;
    for (const std::string& object : objects)
    {
        offsets.push_back(char(bytes.size()));
        bytes += object;
    }
    const size_t table = bytes.size();
    bytes += offsets;
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = char(objects.size());
    trailer[31] = char(table);
    return bytes + trailer;
}
} // namespace

TEST(UserDefaults, UnreadableFileIsSetAsideNotOverwritten)
{
    using namespace std::string_literals;
    const std::string kBroken[] = {
        "not a property list",
        "bplist00\xff\xff",
        "<?xml version=\"1.0\"?><plist><array/></plist>",
        // Dictionaries keyed by a number, at the top and one level down.
        BinaryPropertyList({"\xd1\x01\x02"s, "\x10\x05"s, "\x10\x07"s}),
        BinaryPropertyList({"\xd1\x01\x02"s, "\x51\x61"s, "\xd1\x03\x03"s, "\x10\x07"s}),
        // A key whose text stops at a zero byte before its stored length.
        BinaryPropertyList({"\xd1\x01\x02"s, "\x53q\0\0"s, "\x10\x07"s}),
        "<?xml version=\"1.0\"?><plist><dict><key>q&#0;</key><integer>7</integer></dict></plist>",
    };
    for (const std::string& broken : kBroken)
    {
        SCOPED_TRACE(broken);
        vemro_test::TempFolder folder;
        const std::string path = folder.Path("prefs.plist");
        {
            std::ofstream out(path, std::ios::binary);
            out << broken;
        }
        DefaultsLogText().clear();
        host::SetSystemLogSink(&DefaultsLogSink);
        host::UserDefaults store(path);
        host::DefaultsObject value;
        EXPECT_FALSE(store.ValueForKey("x", value));
        store.SetInteger("x", 1);
        EXPECT_TRUE(store.Synchronize());
        host::SetSystemLogSink(nullptr);
        EXPECT_NE(DefaultsLogText().find("set aside"), std::string::npos) << DefaultsLogText();
        EXPECT_EQ(ReadFileText(path + ".unreadable"), broken);
        host::UserDefaults again(path);
        ASSERT_TRUE(again.ValueForKey("x", value));
        EXPECT_EQ(value.integerValue, 1);
    }
}

TEST(UserDefaults, StoreFileNamesComeOnlyFromPlainIdentifiers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"com.example.game", "com.example.game.plist"},
        {"", ""},
        {"../../etc/x", ""},
        {"a/b", ""},
        {".hidden", ""},
    };
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(host::UserDefaults::FileNameForIdentifier(identifier), expected) << identifier;
}

TEST(UserDefaults, SaveFailsClearlyWithoutAPlace)
{
    host::UserDefaults nowhere("");
    nowhere.SetInteger("x", 1);
    EXPECT_FALSE(nowhere.Synchronize());
    vemro_test::TempFolder folder;
    {
        std::ofstream blocker(folder.Path("file"));
    }
    host::UserDefaults blocked(folder.Path("file/prefs.plist"));
    blocked.SetInteger("x", 1);
    EXPECT_FALSE(blocked.Synchronize());
    // The value is still there for a later save.
    host::DefaultsObject value;
    EXPECT_TRUE(blocked.ValueForKey("x", value));
}

TEST(UserDefaults, EntriesThatCannotBeSavedAreLeftOutNotEverythingLost)
{
    vemro_test::TempFolder folder;
    const std::string path = folder.Path("prefs.plist");
    {
        // A key and a string that are not well-formed text, beside a good entry.
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>runs</key><integer>9</integer>"
               "<key>\x9dolume</key><real>1.5</real>"
               "<key>name</key><array><string>\xC0\xAF</string></array>"
               "</dict></plist>";
    }
    host::SetSystemLogSink(&DefaultsLogSink);
    host::UserDefaults store(path);
    host::DefaultsObject value;
    ASSERT_TRUE(store.ValueForKey("runs", value));
    EXPECT_FALSE(store.ValueForKey("name", value));
    store.SetInteger("level", 4);
    store.SetString("bad\xFF", "x");
    EXPECT_TRUE(store.Synchronize());
    host::SetSystemLogSink(nullptr);
    host::UserDefaults again(path);
    ASSERT_TRUE(again.ValueForKey("runs", value));
    EXPECT_EQ(value.integerValue, 9);
    ASSERT_TRUE(again.ValueForKey("level", value));
    EXPECT_EQ(value.integerValue, 4);
    EXPECT_FALSE(again.ValueForKey("bad\xFF", value));
}
