/*
 * Turns a two-wheel steering through its angle setter and compares both front wheel matrices with
 * angles worked out here from wheelbase and track. Angles are 16-bit fractions of a turn, so a
 * right turn is a value near the top of the range. The second test writes one steering to a
 * snapshot and reads it into another, which must end with the same angle and the same right
 * matrix.
 */
#include "base/SnapshotStream.h"
#include "physics/vehicle/TwoWheelAckermanSteering.h"
#include "physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <cstring>

namespace physicstest
{
namespace
{

class SteeringTest : public PhysicsTest
{
};

// The angle of a wheel's rotation about the body's up axis.
static float WheelAngle(const bMatrix4 &m)
{
    return std::atan2(m(0, 1), m(0, 0));
}

TEST_F(SteeringTest, AckermanAnglesOfBothFrontWheels)
{
    const TuningRecord *t = GetTestTuning();
    TwoWheelAckermanSteering *s = new TwoWheelAckermanSteering(t);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->wheelMatrices, &s->matrixLeft);
    s->SetAngle(0);
    bMatrix4 identity;
    bIdentity(&identity);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
        {
            EXPECT_EQ(s->matrixLeft(i, j), identity(i, j));
            EXPECT_EQ(s->matrixRight(i, j), identity(i, j));
        }

    // Wheelbase 2.6 m, track 1.6 m.
    const float base = 2.6f, track = 1.6f;
    const struct
    {
        uint16_t angle;
        float inner;  // the wheel turned by the whole angle
        bool leftInner;
    } cases[] = {
        {0x0800, 0x0800 * bANGLE_RADIANS, true},
        {(uint16_t)-0x0800, -0x0800 * bANGLE_RADIANS, false},
        {0xC000, -bHALF_PI, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.angle);
        s->SetAngle(c.angle);
        EXPECT_EQ(s->GetAngle(), c.angle);
        const float f = bAbs(c.inner);
        // The outer wheel turns less. For 0x0800, f is 0.19635 rad (11.25 degrees) and outer is
        // 0.19635 * 2.6 / (2.6 + 1.6 * 0.19635) = 0.1752. Working with the absolute angle and
        // putting the sign back makes right turns the mirror image of left ones.
        const float outer = f * base / (base + track * f) * (c.inner < 0 ? -1.0f : 1.0f);
        const bMatrix4 &inner = c.leftInner ? s->matrixLeft : s->matrixRight;
        const bMatrix4 &other = c.leftInner ? s->matrixRight : s->matrixLeft;
        EXPECT_NEAR(WheelAngle(inner), c.inner, 0.0005f);
        EXPECT_NEAR(WheelAngle(other), outer, 0.0005f);
        EXPECT_LT(bAbs(WheelAngle(other)), bAbs(WheelAngle(inner)));
        EXPECT_EQ(inner(2, 2), 1.0f) << "a turn about the up axis only";
    }
    s->SetAngle(0xC000);
    EXPECT_NEAR(s->matrixRight(0, 1), -1.0f, 1e-4f) << "0xC000 is a quarter turn right";
    delete s;
    EXPECT_EQ(SlotsInUse(POOL_STEERING), 0);
}

TEST_F(SteeringTest, SnapshotCarriesMatricesAndAngle)
{
    TwoWheelAckermanSteering *a = new TwoWheelAckermanSteering(GetTestTuning());
    TwoWheelAckermanSteering *b = new TwoWheelAckermanSteering(GetTestTuning());
    a->SetAngle(0x0900);
    SnapshotStream st;
    st.Start(SNAPSHOT_WRITE);
    a->DoSnapshot(&st);
    st.Finish();
    st.Start(SNAPSHOT_READ);
    b->DoSnapshot(&st);
    // Reading must use up exactly what was written; a field handled in one direction only would
    // show here.
    EXPECT_EQ(st.Position, st.Size);
    EXPECT_EQ(b->GetAngle(), 0x0900);
    EXPECT_EQ(memcmp(&a->matrixRight, &b->matrixRight, sizeof(bMatrix4)), 0);
    delete a;
    delete b;
}

} // namespace
} // namespace physicstest
