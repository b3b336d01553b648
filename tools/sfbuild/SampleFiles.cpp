#include "tools/sfbuild/SampleFiles.h"

namespace sfbuild
{
TreeNodes SamplePlainTree()
{
    return TreeNodes{
        {"GameObject", "Base", -1, -1, 0, 1, 0x8000, 0},
        {"UInt8", "m_Enabled", 1, 0, 0, 1, 0x4000, 1},
        {"int", "m_Value", 4, 1, 0, 1, 0, 1},
        {"string", "m_Name", -1, 2, 0, 1, 0x8000, 1},
        {"Array", "Array", -1, 3, 1, 1, 0x4001, 2},
        {"int", "size", 4, 4, 0, 1, 0, 3},
        {"char", "data", 1, 5, 0, 1, 0, 3},
    };
}

TreeNodes SampleScriptTree()
{
    return TreeNodes{
        {"MonoBehaviour", "Base", -1, -1, 0, 1, 0x8000, 0},
        {"PPtr<GameObject>", "m_GameObject", 8, 0, 0, 1, 0, 1},
        {"int", "m_FileID", 4, 1, 0, 1, 1, 2},
        {"int", "m_PathID", 4, 2, 0, 1, 1, 2},
        {"UInt8", "m_Enabled", 1, 3, 0, 1, 0x4000, 1},
        {"PPtr<MonoScript>", "m_Script", 8, 4, 0, 1, 0, 1},
        {"int", "m_FileID", 4, 5, 0, 1, 1, 2},
        {"int", "m_PathID", 4, 6, 0, 1, 1, 2},
    };
}

std::vector<uint8_t> SamplePlainData(bool bigEndian, uint8_t enabled, int32_t value, const std::string& name)
{
    ByteWriter w(bigEndian);
    w.U8(enabled).AlignTo(4).U32(uint32_t(value)).U32(uint32_t(name.size()));
    w.Bytes(name.data(), name.size()).AlignTo(4);
    return w.Data();
}

std::vector<uint8_t> SampleScriptData(bool bigEndian, int32_t scriptFileIndex, int32_t scriptPathID,
                                      bool alignAfterEnabled)
{
    ByteWriter w(bigEndian);
    w.U32(0).U32(1).U8(1);
    if (alignAfterEnabled)
        w.AlignTo(4);
    w.U32(uint32_t(scriptFileIndex)).U32(uint32_t(scriptPathID));
    return w.Data();
}

int64_t SampleSecondPathID(uint32_t version)
{
    return version >= 14 ? 4294967298ll : 2;
}

SerializedFileBuilder MakeSampleFile(uint32_t version, bool bigEndian)
{
    SerializedFileBuilder b;
    b.version = version;
    b.bigEndian = bigEndian;

    TypeRecord plain;
    plain.classID = 1;
    plain.typeHash[0] = 0x11111111u;
    plain.tree = SamplePlainTree();
    TypeRecord script;
    script.classID = 114;
    script.scriptID[3] = 0x5c;
    script.typeHash[0] = 0x22222222u;
    script.tree = SampleScriptTree();
    if (version >= 17)
        script.scriptTypeIndex = 0;
    b.types = {plain, script};

    ObjectRecord first;
    first.pathID = 1;
    first.type = version >= 16 ? 0 : 1;
    first.classID = 1;
    first.data = SamplePlainData(bigEndian, 1, 42, "sample");
    ObjectRecord second;
    second.pathID = SampleSecondPathID(version);
    second.type = version >= 16 ? 1 : 114;
    second.classID = 114;
    second.scriptTypeIndex = version >= 11 ? 0 : -1;
    second.data = SampleScriptData(bigEndian, 1, int32_t(kSampleScriptPathID), version != 3);
    b.objects = {first, second};

    if (version >= 11)
        b.scriptTypes = {ScriptTypeRecord{1, kSampleScriptPathID}};
    ExternalRecord external;
    external.guid[0] = 0x01020304u;
    external.guid[3] = 0xa0b0c0d0u;
    external.type = 3;
    external.pathName = "library/other.assets";
    b.externals = {external};
    return b;
}
} // namespace sfbuild
