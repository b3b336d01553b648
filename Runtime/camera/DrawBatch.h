#pragma once
// The draw context a render loop's job records its draws through: it gathers consecutive draws
// of one state into a batch and submits the batch when something would change what the batched
// draws see. Values that go straight to the device (built-in parameters) must therefore flush the
// pending batch first, naming why; values meant for the next draw go into its property sheet.
//
// Used by the thread that records the job's draws.
#include <cstdint>

class ShaderPropertySheet;

// Why a pending batch was submitted early.
enum DrawBatchBreakReason : int32_t
{
    kBatchBreakLightProbes = 16,
    kBatchBreakReflectionProbes = 17,
};

class DrawBatch
{
public:
    explicit DrawBatch(ShaderPropertySheet& sheet) noexcept : m_Sheet(sheet) {}
    virtual ~DrawBatch() noexcept = default;
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    ShaderPropertySheet& GetPropertySheet() noexcept { return m_Sheet; }

    virtual bool HasPendingDraws() const noexcept { return false; }
    // Submits the pending draws with the state they were batched under.
    virtual void Flush(int32_t breakReason) noexcept {}

private:
    ShaderPropertySheet& m_Sheet;
};
