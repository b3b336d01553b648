#pragma once
// Metal shader stages: a program blob carries an entry-point name and shading-language source,
// compiled on the device into a library whose function the stage runs. The device core hands each
// stage's parameter values as a value stream (GpuProgramParameters.h); ApplyParameters writes them
// into the stage's constant buffers and binds its textures and buffers through the target the
// device gives it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GfxDevice;
class GpuProgramParameters;

// Where ApplyParameters puts a stage's values; the device answers from its per-draw pools.
class MetalParameterTarget
{
public:
    virtual ~MetalParameterTarget() = default;
    // The CPU bytes of the stage's constant buffer at that bind index and their size; null when the
    // stage has none there.
    virtual uint8_t* ConstantBufferData(ShaderType stage, int bindIndex, size_t& size) noexcept = 0;
    virtual void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept = 0;
    virtual void SetComputeBuffer(ShaderType stage, int bindIndex, int32_t computeBufferID) noexcept = 0;
};

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal() noexcept;
    ~GpuProgramMetal() noexcept override = default;

    // A program from one sub-program's blob: a 4-byte source offset, the zero-terminated entry-point
    // name, then the source up to the blob's end. A blob whose offset, name or source is not there
    // gives a program without a function that is not marked failed.
    static GpuProgramMetal* CreateFromBlob(int32_t programType, const uint8_t* blob, size_t length);
    // Both compile the source and look up the entry point; false (and the program marked failed)
    // when either fails. The second is for built-in shaders, which give their stage directly.
    bool CreateFromSource(int32_t programType, const char* entryPoint, const char* source, size_t length);
    bool CreateFromSourceForStage(int32_t stage, const char* entryPoint, const char* source, size_t length);
    // Stores the library's function of that name; false (with a message) when there is none.
    bool GetEntryPoint(const mtl::Library& library, const char* name);

    // Consumes one stage's value stream and answers the position just after it.
    static const uint8_t* ApplyParameters(const GpuProgramMetal& program,
                                          const GpuProgramParameters& parameters, const uint8_t* values,
                                          MetalParameterTarget& target) noexcept;

    const mtl::FunctionPtr& GetFunction() const noexcept { return m_Function; }
    int32_t GetStage() const noexcept { return m_Stage; }
    const std::string& GetName() const noexcept { return m_Name; }
    // The vertex function's attribute that reads a vertex channel, -1 for none; set from the
    // program's reflection.
    int32_t GetAttributeIndex(int channel) const noexcept
    {
        return channel >= 0 && channel < 8 ? m_AttributeIndices[channel] : -1;
    }
    void SetAttributeIndex(int channel, int32_t index) noexcept
    {
        if (channel >= 0 && channel < 8)
            m_AttributeIndices[channel] = index;
    }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    void SetHashes(const Hash128& a, const Hash128& b) noexcept
    {
        m_HashA = a;
        m_HashB = b;
    }

private:
    std::string m_Name;
    mtl::FunctionPtr m_Function;
    int32_t m_Stage = 0;
    int32_t m_AttributeIndices[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Compiles Metal shading-language source on the system device (null without one or on failure);
// what the compiler says is printed with the source.
mtl::LibraryPtr MetalCompileLibrary(const char* source, size_t length, bool fastMath);

// Converts `count` floats to a constant buffer's value type into `out`, answering the bytes written
// (at most `capacity`): 0 floats, 1 and types above 4 integers, 2 bools, 3 halves, 4 shorts.
size_t MetalConvertValues(int32_t valueType, const float* values, uint32_t count, uint8_t* out,
                          size_t capacity) noexcept;

// A program of type 23 or 24 for the device core made from the blob in `source` (output.sourceSize
// bytes), carrying the creation hashes; null for other types.
GpuProgram* CreateGpuProgramMetal(int32_t programType, const char* source,
                                  CreateGpuProgramOutput& output) noexcept;

// A new Metal device, or null when the platform gave no Metal device (Metal is absent by default).
GfxDevice* CreateMetalGfxDevice() noexcept;
