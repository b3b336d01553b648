#pragma once
// A native structure holding every kind of value the JSON form knows, shared by the JSON fuzz target
// and the writer of its seed corpus (vemro-jsoncorpus).
#include <cmath>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/serialize/JsonTransferReader.h"
#include "Runtime/serialize/JsonTransferWriter.h"

struct JsonFuzzNested
{
    int32_t speed = 0;
    dynamic_array<BitField> masks;
    dynamic_array<Gradient> gradients;

    static const char* GetTypeString() noexcept { return "JsonFuzzNested"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(speed, "m_Speed");
        transfer.Transfer(masks, "m_Masks");
        transfer.Transfer(gradients, "m_Gradients");
    }
};

struct JsonFuzzRecord
{
    int8_t tiny = 0;
    uint8_t flag = 0;
    int16_t shortValue = 0;
    uint16_t character = 0;
    int32_t count = 0;
    uint32_t mask = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    int64_t hex = 0;
    float weight = 0;
    double precise = 0;
    bool on = false;
    core::string name;
    Vector2f offset{0, 0};
    Vector3f position{0, 0, 0};
    Vector4f tangent{0, 0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    ColorRGBAf tint{0, 0, 0, 0};
    ColorRGBA32 vertexColor{0, 0, 0, 0};
    Rectf area{0, 0, 0, 0};
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    Matrix4x4f matrix{};
    BitField layers{0};
    AnimationCurve curve;
    Gradient gradient;
    PPtr<Object> target;
    GUIStyle style;
    JsonFuzzNested nested;
    dynamic_array<int32_t> numbers;
    dynamic_array<uint8_t> switches;
    dynamic_array<core::string> words;
    dynamic_array<Vector3f> points;
    dynamic_array<PPtr<Object>> targets;
    dynamic_array<AnimationCurve> curves;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(tiny, "tiny");
        transfer.Transfer(flag, "flag", kOnOffValue);
        transfer.Transfer(shortValue, "shortValue");
        transfer.Transfer(character, "character", kJsonManagedChar);
        transfer.Transfer(count, "count");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(big, "big");
        transfer.Transfer(huge, "huge");
        transfer.Transfer(hex, "hex", kJsonHex64);
        transfer.Transfer(weight, "weight");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(on, "on");
        transfer.Transfer(name, "name", kJsonExcluded);
        transfer.Transfer(offset, "offset");
        transfer.Transfer(position, "position");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(tint, "tint");
        transfer.Transfer(vertexColor, "vertexColor");
        transfer.Transfer(area, "area");
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(matrix, "matrix");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(target, "target");
        transfer.Transfer(style, "style");
        transfer.Transfer(nested, "nested");
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(switches, "switches", kOnOffValue);
        transfer.Transfer(words, "words");
        transfer.Transfer(points, "points");
        transfer.Transfer(targets, "targets");
        transfer.Transfer(curves, "curves");
    }
};
