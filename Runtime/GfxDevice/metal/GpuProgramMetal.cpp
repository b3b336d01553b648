#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/MetalFramework.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/FloatToHalfTables.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
// The core's kind of a Metal program (its own default is 1).
constexpr int32_t kMetalProgramKind = 2;
// Conversions needing this much scratch take it from the temporary allocator, not the stack.
constexpr size_t kStackConversionLimit = 2000;

uint32_t ReadWord(const uint8_t*& cursor) noexcept
{
    uint32_t word;
    std::memcpy(&word, cursor, 4);
    cursor += 4;
    return word;
}

// Bytes per element of a record in a scope, as the core writes them: floats, then vectors, then
// matrices.
uint32_t RecordElementFloats(size_t index, int32_t floats, int32_t vectors) noexcept
{
    if (int32_t(index) < floats)
        return 1;
    if (int32_t(index) < floats + vectors)
        return 4;
    return 16;
}

uint32_t ValuesToWrite(const GpuProgramValueParam& param, uint32_t elements) noexcept
{
    if (param.IsMatrix())
        return 16 * elements;
    if (param.columns == 1)
        return elements;
    if (param.columns == 2)
        return 2 * elements;
    return 4 * elements;
}

size_t ValueTypeBytes(int32_t valueType) noexcept
{
    switch (valueType)
    {
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    default:
        return 4;
    }
}

// Writes `count` floats at `offset` of the buffer, converted to the value type; whatever would fall
// past the buffer's end is left out.
void StoreValues(uint8_t* buffer, size_t bufferSize, int32_t offset, int32_t valueType, const float* values,
                 uint32_t count) noexcept
{
    if (offset < 0 || size_t(offset) >= bufferSize || count == 0)
        return;
    const size_t room = bufferSize - size_t(offset);
    uint8_t* destination = buffer + offset;
    if (valueType == 0)
    {
        std::memcpy(destination, values, std::min(room, size_t(count) * 4));
        return;
    }
    const size_t needed = std::min(room, size_t(count) * ValueTypeBytes(valueType));
    if (needed < kStackConversionLimit)
    {
        uint8_t scratch[kStackConversionLimit];
        MetalConvertValues(valueType, values, count, scratch, needed);
        std::memcpy(destination, scratch, needed);
        return;
    }
    auto* scratch = static_cast<uint8_t*>(VEMRO_MALLOC(kMemTempAlloc, needed));
    if (scratch == nullptr)
        return;
    MetalConvertValues(valueType, values, count, scratch, needed);
    std::memcpy(destination, scratch, needed);
    VEMRO_FREE(kMemTempAlloc, scratch);
}

// Reads one scope's records up to its terminator; with a buffer, stores them there.
const uint8_t* ApplyScope(const uint8_t* cursor, const dynamic_array<GpuProgramValueParam>& params,
                          int32_t floats, int32_t vectors, uint8_t* buffer, size_t bufferSize) noexcept
{
    for (;;)
    {
        const uint32_t header = ReadWord(cursor);
        const size_t index = header & 0xffffu;
        if (index == kValuesScopeEnd)
            return cursor;
        const uint32_t elements = header >> 16;
        const uint32_t recordFloats = elements * RecordElementFloats(index, floats, vectors);
        const auto* data = reinterpret_cast<const float*>(cursor);
        cursor += size_t(recordFloats) * 4;
        if (buffer == nullptr || index >= params.size())
            continue;
        const GpuProgramValueParam& param = params[index];
        // A record never yields more values than it carries.
        const uint32_t count = std::min(uint32_t(uint16_t(ValuesToWrite(param, elements))), recordFloats);
        StoreValues(buffer, bufferSize, param.index, param.type, data, count);
    }
}
// Toward zero as the phone's converter does, saturating where a plain cast would be undefined.
int32_t TruncateToInt(float value) noexcept
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}
} // namespace

size_t MetalConvertValues(int32_t valueType, const float* values, uint32_t count, uint8_t* out,
                          size_t capacity) noexcept
{
    const size_t size = ValueTypeBytes(valueType);
    const size_t fits = std::min<size_t>(count, capacity / size);
    size_t written = 0;
    for (size_t i = 0; i < fits; ++i)
    {
        float value;
        std::memcpy(&value, values + i, 4);
        switch (valueType)
        {
        case 0:
            std::memcpy(out + written, &value, 4);
            break;
        case 2:
            out[written] = value != 0.0f ? 1 : 0;
            break;
        case 3:
        {
            const uint16_t half = FloatToHalfTruncated(value);
            std::memcpy(out + written, &half, 2);
            break;
        }
        case 4:
        {
            // Through 32 bits first, so that only the low half is kept.
            const auto word = uint32_t(TruncateToInt(value));
            const auto low = uint16_t(word & 0xffffu);
            std::memcpy(out + written, &low, 2);
            break;
        }
        default:
        {
            const int32_t integer = TruncateToInt(value);
            std::memcpy(out + written, &integer, 4);
            break;
        }
        }
        written += size;
    }
    // A part of a value never lands: what is left of the room is untouched.
    return written;
}

GpuProgramMetal::GpuProgramMetal() noexcept
{
    m_Value = kMetalProgramKind;
}

GpuProgramMetal* GpuProgramMetal::CreateFromBlob(int32_t programType, const uint8_t* blob, size_t length)
{
    auto* program = VEMRO_NEW(GpuProgramMetal, kMemGfxDevice)();
    if (blob == nullptr || length < 4)
        return program;
    uint32_t sourceOffset;
    std::memcpy(&sourceOffset, blob, 4);
    // The name lies between the offset word and the source and must end there.
    if (sourceOffset <= 4 || sourceOffset >= length)
        return program;
    const auto* name = reinterpret_cast<const char*>(blob + 4);
    if (std::memchr(name, 0, sourceOffset - 4) == nullptr)
        return program;
    program->CreateFromSource(programType, name, reinterpret_cast<const char*>(blob + sourceOffset),
                              length - sourceOffset);
    return program;
}

bool GpuProgramMetal::CreateFromSource(int32_t programType, const char* entryPoint, const char* source,
                                       size_t length)
{
    return CreateFromSourceForStage(programType == kShaderGpuProgramMetalVS ? kShaderVertex : kShaderFragment,
                                    entryPoint, source, length);
}

bool GpuProgramMetal::CreateFromSourceForStage(int32_t stage, const char* entryPoint, const char* source,
                                               size_t length)
{
    m_Stage = stage;
    const mtl::LibraryPtr library = MetalCompileLibrary(source, length, true);
    const bool found = library != nullptr && GetEntryPoint(*library, entryPoint);
    if (!found)
        m_NotSupported = true;
    return found;
}

bool GpuProgramMetal::GetEntryPoint(const mtl::Library& library, const char* name)
{
    m_Function = library.newFunctionWithName(name != nullptr ? name : "");
    if (m_Function == nullptr)
    {
        PrintfConsole("Metal: Failed to get shader entry point '%s'\n", name != nullptr ? name : "");
        return false;
    }
    return true;
}

mtl::LibraryPtr MetalCompileLibrary(const char* source, size_t length, bool fastMath)
{
    auto* device = static_cast<mtl::Device*>(GetMetalSystemDevice());
    if (device == nullptr)
        return nullptr;
    std::unique_ptr<host::HostObject> optionsObject;
    if (const host::HostClass* optionsClass = MetalClass(kMetalClassCompileOptions))
        optionsObject = optionsClass->CreateInstance();
    auto* options = dynamic_cast<mtl::CompileOptions*>(optionsObject.get());
    if (options != nullptr)
        options->setFastMathEnabled(fastMath);
    const std::string text(source != nullptr ? source : "", source != nullptr ? length : 0);
    std::unique_ptr<mtl::CompileError> error;
    mtl::LibraryPtr library = device->newLibraryWithSource(text, options, &error);
    if (error != nullptr)
    {
        PrintfConsole("%s\n%s\n\n", error->hasDescription ? error->localizedDescription.c_str() : "<unknown>",
                      error->hasFailureReason ? error->localizedFailureReason.c_str() : "");
        PrintLongMessageInLines(text.c_str(), 1023);
    }
    return library;
}

const uint8_t* GpuProgramMetal::ApplyParameters(const GpuProgramMetal& program,
                                                const GpuProgramParameters& parameters, const uint8_t* values,
                                                MetalParameterTarget& target) noexcept
{
    const auto stage = ShaderType(program.GetStage());
    // Every Metal value lives in a constant buffer: anything outside one is stepped over.
    const uint8_t* cursor = ApplyScope(values, parameters.GetValueParams(), parameters.GetFloatCount(),
                                       parameters.GetVectorCount(), nullptr, 0);
    const dynamic_array<GpuProgramConstantBuffer>& buffers = parameters.GetConstantBuffers();
    for (size_t b = 0; b < buffers.size(); ++b)
    {
        const GpuProgramConstantBuffer& buffer = buffers[b];
        size_t size = 0;
        uint8_t* data = target.ConstantBufferData(stage, int(b), size);
        cursor = ApplyScope(cursor, buffer.valueParams, buffer.floatCount, buffer.vectorCount, data,
                            data != nullptr ? size : 0);
    }

    const uint32_t textureCount = ReadWord(cursor);
    if (textureCount != 0)
    {
        target.SetTextures(stage, int(textureCount), reinterpret_cast<const GfxTextureParam*>(cursor));
        cursor += size_t(textureCount) * sizeof(GfxTextureParam);
    }

    // The core writes each buffer parameter's bind index itself.
    for (;;)
    {
        const uint32_t bindIndex = ReadWord(cursor);
        if (bindIndex == kValuesEnd)
            break;
        const auto bufferID = int32_t(ReadWord(cursor));
        if (bufferID != 0)
            target.SetComputeBuffer(stage, int(bindIndex), bufferID);
    }
    return cursor;
}

GpuProgram* CreateGpuProgramMetal(int32_t programType, const char* source,
                                  CreateGpuProgramOutput& output) noexcept
{
    if (programType != kShaderGpuProgramMetalVS && programType != kShaderGpuProgramMetalFS)
        return nullptr;
    GpuProgramMetal* program = GpuProgramMetal::CreateFromBlob(
        programType, reinterpret_cast<const uint8_t*>(source), source != nullptr ? output.sourceSize : 0);
    program->SetHashes(output.hashA, output.hashB);
    return program;
}
