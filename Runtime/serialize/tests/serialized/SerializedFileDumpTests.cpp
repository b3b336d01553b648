#include <gtest/gtest.h>

#include <string>

#include "Runtime/serialize/tests/serialized/SerializedTestSupport.h"
#include "tools/sfbuild/SampleFiles.h"
#include "tools/sfdump/SerializedFileDump.h"

TEST(SerializedFileDump, PrintsHeaderTypesAndObjectsOfABuilderFile)
{
    const std::string path = WriteTempFile("dump_sample.assets", sfbuild::MakeSampleFile(17, false).Build());
    std::string text;
    ASSERT_EQ(sfdump::DumpSerializedFile(path.c_str(), text), 0);
    const std::string expected =
        "File: " + path + "\n" +
        "Header: version 17, metadata size 591, file size 668, data offset 624, "
        "little-endian\n"
        "Engine version: \"1.0.0f1\"\n"
        "Target platform: 9\n"
        "Type trees: yes\n"
        "Types: 2\n"
        "  [0] class 1 (GameObject), stripped 0, script type -1, tree nodes 7\n"
        "  [1] class 114 (MonoBehaviour), stripped 0, script type 0, tree nodes 8\n"
        "Objects: 2\n"
        "  path 1, offset 624, size 20, type 0 (class 1)\n"
        "  path 4294967298, offset 648, size 20, type 1 (class 114)\n"
        "Script types: 1\n"
        "  [0] file 1, path 11500\n"
        "Externals: 1\n"
        "  [1] \"library/other.assets\", type 3, guid 010203040000000000000000a0b0c0d0\n";
    EXPECT_EQ(text, expected);
}

TEST(SerializedFileDump, ReportsTheReadersResultForAnUnreadableFile)
{
    sfbuild::SerializedFileBuilder b = sfbuild::MakeSampleFile(17, false);
    b.version = 18;
    const std::string path = WriteTempFile("dump_newer.assets", b.Build());
    std::string text;
    EXPECT_EQ(sfdump::DumpSerializedFile(path.c_str(), text), 1);
    EXPECT_EQ(text, "File: " + path + "\nNot readable: result 1\n");
}
