#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/ios/Bundle.h"
#include "Platform/ios/SystemLog.h"

using namespace host;
namespace fs = std::filesystem;

namespace
{
std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

struct BundleFolder : ::testing::Test
{
    fs::path folder;

    void SetUp() override
    {
        char pattern[] = "/tmp/hostbundleXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directory(folder / "Data");
        LoggedLines().clear();
        SetSystemLogSink([](const char* text) { LoggedLines().push_back(text); });
    }
    void TearDown() override
    {
        SetSystemLogSink(nullptr);
        SetMainBundlePath(nullptr);
        fs::remove_all(folder);
    }

    void WriteBytes(const char* bytes, size_t size)
    {
        std::ofstream out(folder / "Info.plist", std::ios::binary);
        out.write(bytes, std::streamsize(size));
    }

    // Writes the information dictionary with libplist, in its binary or XML form.
    void WriteInfo(plist_t dict, bool binary)
    {
        char* bytes = nullptr;
        uint32_t length = 0;
        if (binary)
            plist_to_bin(dict, &bytes, &length);
        else
            plist_to_xml(dict, &bytes, &length);
        WriteBytes(bytes, length);
        free(bytes);
    }
};

plist_t SampleInfo()
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string("1.4.2"));
    plist_dict_set_item(dict, "Vemro_LoadingActivityIndicatorStyle", plist_new_uint(2));
    plist_dict_set_item(dict, "UIStatusBarHidden", plist_new_bool(1));
    plist_t orientations = plist_new_array();
    plist_array_append_item(orientations, plist_new_string("UIInterfaceOrientationLandscapeLeft"));
    plist_array_append_item(orientations, plist_new_string("UIInterfaceOrientationLandscapeRight"));
    plist_dict_set_item(dict, "UISupportedInterfaceOrientations", orientations);
    return dict;
}
} // namespace

TEST_F(BundleFolder, ReadsTheInformationDictionaryInBinaryAndXmlForm)
{
    for (bool binary : {true, false})
    {
        plist_t info = SampleInfo();
        WriteInfo(info, binary);
        plist_free(info);

        Bundle bundle(folder.string());
        std::string version;
        EXPECT_TRUE(bundle.ObjectForInfoDictionaryKey("CFBundleShortVersionString").GetString(version));
        EXPECT_EQ(version, "1.4.2");
        int64_t style = -1;
        EXPECT_TRUE(
            bundle.ObjectForInfoDictionaryKey("Vemro_LoadingActivityIndicatorStyle").GetInteger(style));
        EXPECT_EQ(style, 2);
        bool hidden = false;
        EXPECT_TRUE(bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden").GetBoolean(hidden));
        EXPECT_TRUE(hidden);
        const PlistNode orientations = bundle.ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations");
        ASSERT_EQ(orientations.Size(), 2u);
        std::string second;
        EXPECT_TRUE(orientations.At(1).GetString(second));
        EXPECT_EQ(second, "UIInterfaceOrientationLandscapeRight");
        EXPECT_TRUE(orientations.At(2).IsNull());
        EXPECT_TRUE(bundle.ObjectForInfoDictionaryKey("UILaunchStoryboardName").IsNull());
        EXPECT_FALSE(bundle.ObjectForInfoDictionaryKey("UIStatusBarHidden").GetString(second))
            << "a value of another type does not pass for a string";
        EXPECT_TRUE(LoggedLines().empty());
    }
}

TEST_F(BundleFolder, WithoutInfoPlistTheDictionaryIsEmptyAndNothingIsReported)
{
    Bundle bundle(folder.string());
    EXPECT_EQ(bundle.InfoDictionary().Type(), PlistType::Dictionary);
    EXPECT_EQ(bundle.InfoDictionary().Size(), 0u);
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(BundleFolder, UnusableInfoPlistGivesAnEmptyDictionaryAndAReport)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage", "this is not a property list"},
        {"truncated binary", std::string("bplist00\xd1\x01\x02", 11)},
        {"array at the root",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array>"
         "</plist>"},
        {"empty file", ""},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        WriteBytes(c.bytes.data(), c.bytes.size());
        Bundle bundle(folder.string());
        EXPECT_EQ(bundle.InfoDictionary().Type(), PlistType::Dictionary) << c.what;
        EXPECT_EQ(bundle.InfoDictionary().Size(), 0u) << c.what;
        ASSERT_EQ(LoggedLines().size(), 1u) << c.what;
        EXPECT_NE(LoggedLines()[0].find("Info.plist"), std::string::npos) << LoggedLines()[0];
    }
}

TEST_F(BundleFolder, MainBundleIsTheExecutablesFolderUnlessSet)
{
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(length, 0);
    const std::string executableFolder = fs::path(std::string(exe, size_t(length))).parent_path().string();
    EXPECT_EQ(GetMainBundlePath(), executableFolder);
    EXPECT_EQ(Bundle::Main().Path(), executableFolder);

    plist_t info = SampleInfo();
    WriteInfo(info, true);
    plist_free(info);
    SetMainBundlePath(folder.c_str());
    EXPECT_EQ(GetMainBundlePath(), folder.string());
    EXPECT_EQ(Bundle::Main().Path(), folder.string());
    EXPECT_FALSE(Bundle::Main().ObjectForInfoDictionaryKey("CFBundleShortVersionString").IsNull());

    SetMainBundlePath("");
    EXPECT_EQ(GetMainBundlePath(), executableFolder);
}

TEST(PropertyLists, BuildCopyAndParseTrees)
{
    PropertyList list = PropertyList::NewArray();
    list.Append(PropertyList::NewString("한국어"));
    PropertyList dict = PropertyList::NewDictionary();
    dict.Set("negative", PropertyList::NewInteger(-3))
        .Set("real", PropertyList::NewReal(0.5))
        .Set("data", PropertyList::NewData("\x01\x02\x03", 3))
        .Set("list", std::move(list));
    dict.Set("negative", PropertyList::NewInteger(-4)); // replaces

    const PropertyList copy = PropertyList::Copy(dict.Root());
    dict = PropertyList();
    int64_t negative = 0;
    EXPECT_TRUE(copy.Root().Get("negative").GetInteger(negative));
    EXPECT_EQ(negative, -4);
    double real = 0.0;
    EXPECT_TRUE(copy.Root().Get("real").GetReal(real));
    EXPECT_EQ(real, 0.5);
    std::vector<uint8_t> data;
    EXPECT_TRUE(copy.Root().Get("data").GetData(data));
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));
    std::string text;
    EXPECT_TRUE(copy.Root().Get("list").At(0).GetString(text));
    EXPECT_EQ(text, "한국어");
    ASSERT_EQ(copy.Root().Size(), 4u);
    EXPECT_EQ(copy.Root().At(0).Type(), PlistType::Integer) << "dictionary values keep their order";
    EXPECT_EQ(copy.Root().At(3).Type(), PlistType::Array);
    EXPECT_TRUE(copy.Root().At(4).IsNull());

    EXPECT_TRUE(PropertyList::Parse(nullptr, 10).IsEmpty());
    EXPECT_TRUE(PropertyList::Parse("<plist>", 7).IsEmpty());
    EXPECT_TRUE(PropertyList().Root().Get("x").IsNull());
}

namespace
{
// A binary document by hand: object 0 is the integer 1, each object after it an array whose
// references `refs(k)` gives; the last object is the top.
template <class Refs>
std::string BinaryDocument(int objects, int refsPerArray, Refs refs)
{
    std::string body = "bplist00";
    std::vector<uint32_t> offsets;
    offsets.push_back(uint32_t(body.size()));
    body += "\x10\x01";
    auto put32 = [&](uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            body += char((value >> shift) & 0xFF);
    };
    for (int k = 1; k < objects; ++k)
    {
        offsets.push_back(uint32_t(body.size()));
        body += char(0xA0 | refsPerArray);
        for (int r = 0; r < refsPerArray; ++r)
            put32(uint32_t(refs(k, r)));
    }
    const uint32_t table = uint32_t(body.size());
    for (uint32_t offset : offsets)
        put32(offset);
    body += std::string(6, '\0');
    body += char(4);
    body += char(4);
    for (uint64_t value : {uint64_t(objects), uint64_t(objects - 1), uint64_t(table)})
        for (int shift = 56; shift >= 0; shift -= 8)
            body += char((value >> shift) & 0xFF);
    return body;
}

std::string NestedXml(int depth)
{
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "<array>" : "<array><dict/>";
    for (int i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</plist>";
}
} // namespace

TEST(PropertyLists, RejectDocumentsThatNestTooDeepOrExpandWithoutBound)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"binary chain 200 deep", BinaryDocument(200, 1, [](int k, int) { return k - 1; }), true},
        {"binary chain 5000 deep", BinaryDocument(5000, 1, [](int k, int) { return k - 1; }), false},
        {"binary doubling 10 levels", BinaryDocument(11, 2, [](int k, int) { return k - 1; }), true},
        {"binary doubling 40 levels", BinaryDocument(41, 2, [](int k, int) { return k - 1; }), false},
        {"binary cycle", BinaryDocument(3, 1, [](int k, int) { return k == 1 ? 2 : 1; }), false},
        {"binary reference out of range", BinaryDocument(3, 1, [](int k, int) { return 99; }), false},
        {"XML 200 deep", NestedXml(200), true},
        {"XML 100000 deep", NestedXml(100000), false},
    };
    for (const Case& c : cases)
    {
        const PropertyList list = PropertyList::Parse(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(!list.IsEmpty(), c.accepted) << c.what;
        if (c.accepted)
        {
            EXPECT_EQ(list.Root().Type(), PlistType::Array) << c.what;
        }
    }
}
