#include <cmath>
#include <gtest/gtest.h>

#include "Classes/iPhone_Sensors.h"

TEST(SensorOrientation, VectorsTurnWithTheContentOrientation)
{
    struct Case
    {
        int32_t orientation;
        Vector3f expected;
    };
    // An acceleration of (1, 0, 0) as the device reads it.
    const Case cases[] = {{1, Vector3f(1, 0, 0)},  {2, Vector3f(-1, 0, 0)}, {3, Vector3f(0, 1, 0)},
                          {4, Vector3f(0, -1, 0)}, {0, Vector3f(1, 0, 0)},  {5, Vector3f(1, 0, 0)}};
    for (const Case& c : cases)
    {
        const Vector3f v = OrientationCorrectedVector(Vector3f(1, 0, 0), c.orientation);
        EXPECT_EQ(v.x, c.expected.x) << c.orientation;
        EXPECT_EQ(v.y, c.expected.y) << c.orientation;
        EXPECT_EQ(v.z, c.expected.z) << c.orientation;
    }
    // z never turns.
    EXPECT_EQ(OrientationCorrectedVector(Vector3f(0, 2, 3), 3), Vector3f(-2, 0, 3));
}

TEST(SensorOrientation, AttitudesAreTurnedAboutZByTheContentOrientation)
{
    const Quaternionf identity = Quaternionf::identity();
    const Quaternionf halfTurn = OrientationCorrectedAttitude(identity, 2);
    EXPECT_EQ(halfTurn, Quaternionf(0.f, 0.f, 1.f, 0.f));
    const Quaternionf left = OrientationCorrectedAttitude(identity, 3);
    EXPECT_EQ(left, Quaternionf(0.f, 0.f, 0.7071068f, -0.7071068f));
    const Quaternionf right = OrientationCorrectedAttitude(identity, 4);
    EXPECT_EQ(right, Quaternionf(0.f, 0.f, -0.7071068f, -0.7071068f));
    EXPECT_EQ(OrientationCorrectedAttitude(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f), 1),
              Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    // Applied after the attitude (q times r).
    const Quaternionf q(0.f, 1.f, 0.f, 0.f);
    EXPECT_EQ(OrientationCorrectedAttitude(q, 2), q * Quaternionf(0.f, 0.f, 1.f, 0.f));
}

TEST(SensorOrientation, HeadingsTurnAndStayWithinAFullCircle)
{
    struct Case
    {
        float heading;
        int32_t orientation;
        float expected;
    };
    const Case cases[] = {{10.f, 1, 10.f},   {10.f, 2, 190.f}, {10.f, 3, 100.f},   {10.f, 4, 280.f},
                          {350.f, 4, 260.f}, {0.f, 0, 0.f},    {359.5f, 3, 89.5f}, {200.f, 2, 20.f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(OrientationCorrectedHeading(c.heading, c.orientation), c.expected)
            << c.heading << " in " << c.orientation;
}

TEST(SensorOrientation, GravityGivesTheShortestRotationDown)
{
    EXPECT_EQ(AttitudeFromGravity(Vector3f(0, 0, -1)), Quaternionf::identity());
    EXPECT_EQ(AttitudeFromGravity(Vector3f(0, 0, -9.8f)), Quaternionf::identity())
        << "its length does not matter";
    EXPECT_EQ(AttitudeFromGravity(Vector3f(0, 0, 0)), Quaternionf::identity()) << "too short to tell";
    EXPECT_EQ(AttitudeFromGravity(Vector3f(0, 0, 1)), Quaternionf(0.f, 0.f, 1.f, 0.f));
    // Gravity along -y (the device upright) needs a quarter turn about x.
    const Quaternionf upright = AttitudeFromGravity(Vector3f(0, -1, 0));
    EXPECT_NEAR(upright.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(upright.y, 0.f, 1e-6f);
    EXPECT_NEAR(upright.z, 0.f, 1e-6f);
    EXPECT_NEAR(upright.w, std::sqrt(0.5f), 1e-6f);
}

TEST(LocationDelegate, KeepsTheLatestResultsAndAFailureKeepsThemWithBothStatusesFailed)
{
    LocationServiceDelegate delegate;
    EXPECT_FALSE(delegate.shouldDisplayHeadingCalibration());
    EXPECT_EQ(GetLocationState().locationStatus, 0);
    EXPECT_EQ(GetLocationState().desiredAccuracy, 1000.f);
    EXPECT_EQ(GetLocationState().distanceFilter, 500.f);

    const LocationRecord older = {1.7e9, 37.5f, 127.0f, 30.f, 5.f, 8.f};
    const LocationRecord newer = {1.7e9 + 2.0, 37.6f, 127.1f, 31.f, 4.f, 7.f};
    delegate.didUpdateLocations({older, newer});
    delegate.didUpdateHeading({10.f, 12.f, 0.f, 0.f, 3.f, 1.7e9 + 3.0});
    EXPECT_EQ(GetLocationState().locationStatus, 2);
    EXPECT_EQ(GetLocationState().headingStatus, 2);

    delegate.didFailWithError();
    const LocationState& state = GetLocationState();
    EXPECT_EQ(state.locationStatus, 3);
    EXPECT_EQ(state.headingStatus, 3);
    // The last of the list is the one kept, and a failure leaves it.
    EXPECT_EQ(state.lastLocation.timestamp, newer.timestamp);
    EXPECT_EQ(state.lastLocation.latitude, newer.latitude);
    EXPECT_EQ(state.lastLocation.longitude, newer.longitude);
    EXPECT_EQ(state.lastLocation.verticalAccuracy, newer.verticalAccuracy);
    EXPECT_EQ(state.lastHeading.rawZ, 3.f);
    EXPECT_EQ(state.lastHeading.timestamp, 1.7e9 + 3.0);

    ResetSensors();
    EXPECT_EQ(GetLocationState().locationStatus, 0);
}
