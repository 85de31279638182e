#include "ai/NullController.h"
#include "base/SnapshotStream.h"
#include "race/CarControllerTable.h"

#include <gtest/gtest.h>

namespace
{

TEST(NullController, RegisteredAsKindZeroWithItsNullDriver)
{
    RegisterCarControllers();
    CarController *c = MakeCarController(CONTROLLER_KIND_NULL, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->Driver, nullptr);
    EXPECT_EQ(c->Driver->GetCarId(), -99999);
    EXPECT_EQ(c->GetLane(), -1);
    EXPECT_FALSE(c->IsRacer());
    EXPECT_EQ(MakeCarController(CONTROLLER_KIND_REAL, nullptr), nullptr) << "not yet registered";

    // The null driver keeps whatever was last set from outside.
    c->Driver->SetGas(0.4f);
    c->Driver->Update(1.0f);
    EXPECT_FLOAT_EQ(c->Driver->Gas, 0.4f);

    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    c->DoSnapshot(&s);
    s.Finish();
    // The driver's block (2 + 12 + 2 + the empty target's 20) then the
    // segment (4), the decisions (64) and the direction (1).
    EXPECT_EQ(s.Size, 36 + 4 + 64 + 1);
    delete c;
}

} // namespace
