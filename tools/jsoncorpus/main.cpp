// vemro-jsoncorpus DIR: writes the seed corpus of the JSON fuzz target into DIR, each seed the JSON
// writer's text of a structure of every value kind, compact and pretty printed.
// Regenerate with: vemro-jsoncorpus fuzz/corpus/json_transfer
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "fuzz/support/JsonFuzzRecord.h"

namespace
{
bool WriteSeed(const std::string& path, JsonFuzzRecord& record, bool pretty)
{
    JsonTransferWriter writer(0);
    record.Transfer(writer);
    core::string text(kMemTempAlloc);
    writer.WriteToText(text, pretty);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.c_str(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

void Fill(JsonFuzzRecord& record)
{
    record.tiny = -100;
    record.flag = 1;
    record.shortValue = -30000;
    record.character = 0xAC00;
    record.count = -2000000000;
    record.mask = 4000000000u;
    record.big = -9000000000000000000ll;
    record.huge = 18000000000000000000ull;
    record.hex = 0x0123456789ABCDEFll;
    record.weight = 0.1f;
    record.precise = 1e21;
    record.on = true;
    record.name = "esc \" \\ \t \x01 / \xED\x95\x9C";
    record.offset = Vector2f(1.5f, -2.5f);
    record.position = Vector3f(1e-7f, 0.5f, -0.0f);
    record.tangent = Vector4f(1, 2, 3, 4);
    record.tint = ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1);
    record.vertexColor = ColorRGBA32(1, 2, 3, 255);
    record.area = Rectf(0, 0, 640, 480);
    for (int i = 0; i < 16; ++i)
        record.matrix.m_Data[i] = float(i);
    record.layers.m_Bits = 0xFFFF0020u;
    record.curve.AddKey(Keyframe(0.0f, 0.0f));
    record.curve.AddKey(Keyframe(1.0f, 1.0f));
    record.gradient.m_Mode = Gradient::kModeFixed;
    record.target = PPtr<Object>(-12);
    record.style.m_Name = "box";
    record.style.m_Padding = RectOffset{4, 4, 2, 2};
    record.style.m_Font = -20;
    record.nested.speed = 7;
    record.nested.masks.push_back(BitField{32});
    record.nested.gradients.push_back(Gradient());
    record.numbers.push_back(1);
    record.numbers.push_back(-1);
    record.switches.push_back(1);
    record.switches.push_back(0);
    record.words.push_back(core::string("a"));
    record.words.push_back(core::string(""));
    record.points.push_back(Vector3f(1, 2, 3));
    record.targets.push_back(PPtr<Object>(-2));
    record.curves.push_back(record.curve);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-jsoncorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    JsonFuzzRecord empty;
    JsonFuzzRecord full;
    Fill(full);
    const bool ok = WriteSeed(dir + "/empty.json", empty, false) &&
                    WriteSeed(dir + "/full.json", full, false) &&
                    WriteSeed(dir + "/full_pretty.json", full, true);
    if (!ok)
    {
        std::fprintf(stderr, "vemro-jsoncorpus: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
