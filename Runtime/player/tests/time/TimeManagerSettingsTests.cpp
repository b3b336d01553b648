#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
class TimeSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitializeCommonStringTable(); }

    // A manager as the global-managers load makes it: constructed, then the settings' defaults.
    static std::unique_ptr<TimeManager> MakeManager(float fixed, float maximum, float scale, float particle)
    {
        auto time = std::make_unique<TimeManager>(kMemManager);
        time->Reset();
        std::vector<uint8_t> bytes = FloatBytes({fixed, maximum, scale, particle}, false);
        ReadBinary(*time, bytes, false);
        return time;
    }

    static std::vector<uint8_t> FloatBytes(std::initializer_list<float> values, bool swap)
    {
        std::vector<uint8_t> bytes;
        for (float value : values)
        {
            uint8_t raw[4];
            std::memcpy(raw, &value, 4);
            if (swap)
            {
                std::swap(raw[0], raw[3]);
                std::swap(raw[1], raw[2]);
            }
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        return bytes;
    }

    static void ReadBinary(TimeManager& time, const std::vector<uint8_t>& bytes, bool swap)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.assign(bytes.begin(), bytes.end());
        MemoryCacheReader source(data);
        Object& object = time;
        if (swap)
        {
            SwappedBinaryStreamReader reader(0, source, 0, data.size());
            object.TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), data.size());
        }
        else
        {
            BinaryStreamReader reader(0, source, 0, data.size());
            object.TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), data.size());
        }
    }

    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        gNow = 10.0;
        SetTimeSinceStartupClock(&Clock);
    }
    void TearDown() override { SetTimeSinceStartupClock(nullptr); }
    static double Clock() { return gNow; }
    static inline double gNow = 0.0;
};

TEST_F(TimeSettingsTest, WriterStoresTheFourSettingsInOrderWithoutPadding)
{
    auto time = MakeManager(0.025f, 0.25f, 1.5f, 0.04f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(*time).TransferVirtual(writer);
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              FloatBytes({0.025f, 0.25f, 1.5f, 0.04f}, false));
}

TEST_F(TimeSettingsTest, PlainAndSwappedReadersLoadTheSameSettings)
{
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "plain");
        auto time = std::make_unique<TimeManager>(kMemManager);
        time->Reset();
        ReadBinary(*time, FloatBytes({0.01f, 0.5f, 2.0f, 0.05f}, swap), swap);
        EXPECT_EQ(time->GetFixedDeltaTime(), 0.01f);
        EXPECT_EQ(time->GetMaximumTimestep(), 0.5f);
        EXPECT_EQ(time->GetTimeScale(), 2.0f);
        EXPECT_EQ(time->GetMaximumParticleTimestep(), 0.05f);
    }
}

TEST_F(TimeSettingsTest, GeneratedTreeHoldsFourNamedFloatsUnderTheRoot)
{
    auto time = MakeManager(0.02f, 0.33333334f, 1.0f, 0.03f);
    TypeTree tree;
    GenerateTypeTree(*time, tree, 0);
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale",
                                 "Maximum Particle Timestep"};
    TypeTreeIterator field = tree.Root().FirstChild();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        EXPECT_STREQ(field.Type(), "float");
        EXPECT_EQ(field.ByteSize(), 4);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
}

// An older layout without the time scale.
struct SettingsWithoutTimeScale
{
    float fixed = 0.05f;
    float maximum = 0.2f;
    float particle = 0.06f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fixed, "Fixed Timestep");
        transfer.Transfer(maximum, "Maximum Allowed Timestep");
        transfer.Transfer(particle, "Maximum Particle Timestep");
    }
};

TEST_F(TimeSettingsTest, ConvertingReadFindsFieldsByNameAndKeepsAMissingOne)
{
    auto time = std::make_unique<TimeManager>(kMemManager);
    time->Reset();
    time->SetTimeScale(3.0f);

    SettingsWithoutTimeScale old;
    TypeTree tree;
    {
        TypeTreeGenerator generator(0, tree, &old, sizeof(old));
        generator.BeginTransfer("Base", time->GetType()->className, nullptr, 0);
        old.Transfer(generator);
        generator.EndTransfer();
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    old.Transfer(writer);
    ASSERT_TRUE(writer.CompleteWriting());

    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    static_cast<Object&>(*time).TransferVirtual(reader);

    EXPECT_EQ(time->GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(time->GetMaximumTimestep(), 0.2f);
    EXPECT_EQ(time->GetMaximumParticleTimestep(), 0.06f);
    EXPECT_EQ(time->GetTimeScale(), 3.0f);
}

TEST_F(TimeSettingsTest, ConsistencyCheckBringsLoadedSettingsIntoRange)
{
    const struct
    {
        float fixed, maximum, particle;
        float expectedFixed, expectedMaximum, expectedParticle;
    } cases[] = {
        {0.0f, 0.3f, 0.03f, 0.0001f, 0.3f, 0.03f},
        {50.0f, 0.3f, 0.03f, 10.0f, 10.0f, 10.0f},
        {0.05f, 0.01f, 0.02f, 0.05f, 0.05f, 0.05f},
        {0.02f, 0.33333334f, 0.03f, 0.02f, 0.33333334f, 0.03f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixed);
        auto time = MakeManager(c.fixed, c.maximum, 1.0f, c.particle);
        time->CheckConsistency();
        EXPECT_EQ(time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(time->GetMaximumTimestep(), c.expectedMaximum);
        EXPECT_EQ(time->GetMaximumParticleTimestep(), c.expectedParticle);
    }
}

TEST_F(TimeSettingsTest, LoadedFixedStepDrivesTheFixedClock)
{
    auto time = MakeManager(0.05f, 1.0f / 3.0f, 1.0f, 0.03f);
    time->CheckConsistency();
    time->AfterLoad(0);
    time->ResetTime(true);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.05f);
    gNow += 0.1;
    time->Update();
    ASSERT_TRUE(time->StepFixedTime());
    // Inside a fixed step the active clock is the fixed one, its delta the loaded step.
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(time->GetInvDeltaTime(), 20.0f);
    EXPECT_FALSE(time->StepFixedTime());
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
}
} // namespace
