// Groups of objects shown and hidden together, and the "Static" step animation: showing touches
// only the row's own objects while hiding also hides the extra ones, and "Static" starts again
// only once the running one has finished.
#include "feng/screens/FEObjectGroups.h"

#include "feng/tests/FEngTestObjects.h"

#include <gtest/gtest.h>

namespace
{

// Checks that groups of objects hide and show by different rules and that the "Static" script is
// restarted only when due. A row or group holds two lists: its own objects, which follow both
// calls, and extras, which are hidden with them but never shown again. The hidden flag tells the
// result for groups; the current script, its time and its number of starts tell it for "Static".
bool Hidden(const FEObject *o)
{
    return (o->Flags & FE_OBJ_HIDDEN) != 0;
}

TEST(ObjectGroups, ShowingTouchesTheRowAloneAndHidingHidesTheExtrasToo)
{
    FEngTestObjects objects;
    FEObject *all[7];
    for (int i = 0; i < 7; i++)
        all[i] = objects.Make("Stat", FE_OBJECT_IMAGE, 0, 0, 10, 10);
    // The third slot is null, so the calls must skip empty slots. Objects 4 and 5 are extras here,
    // while in the group below 4 is one of its own and only 5 and 6 are extras.
    const FEStatRowObjects row = {{all[0], all[1], nullptr, all[3]}, {all[4], all[5]}};
    const FEStatGroupObjects group = {{all[0], all[1], all[2], all[3], all[4]}, {all[5], all[6]}};

    ShowStatRowObjects(row, false);
    for (int i : {0, 1, 3, 4, 5})
        EXPECT_TRUE(Hidden(all[i])) << i;
    EXPECT_FALSE(Hidden(all[2])) << "not in the row";
    EXPECT_FALSE(Hidden(all[6]));

    ShowStatRowObjects(row, true);
    for (int i : {0, 1, 3})
        EXPECT_FALSE(Hidden(all[i])) << i;
    EXPECT_TRUE(Hidden(all[4])) << "showing leaves the extras as they are";
    EXPECT_TRUE(Hidden(all[5]));

    ShowStatGroupObjects(group, false);
    for (FEObject *o : all)
        EXPECT_TRUE(Hidden(o));
    // Object 4 was an extra of the row and stayed hidden there, but belongs to the group itself,
    // so it comes back now.
    ShowStatGroupObjects(group, true);
    for (int i = 0; i < 5; i++)
        EXPECT_FALSE(Hidden(all[i])) << i;
    EXPECT_TRUE(Hidden(all[5]));
    EXPECT_TRUE(Hidden(all[6]));
}

TEST(ObjectGroups, StaticStartsAgainOnlyOnceTheRunningOneHasFinished)
{
    FEngTestObjects objects;
    FEObject *o = objects.Make("Part", FE_OBJECT_IMAGE, 0, 0, 10, 10);
    const uint32_t staticHash = FEHashUpper("Static");

    PlayStaticScript(o);
    ASSERT_EQ(FEngTestObjects::Current(o), staticHash);
    EXPECT_EQ(objects.Starts(o, "Static"), 1);

    o->CurrentScript->Time = 40; // halfway
    PlayStaticScript(o);
    EXPECT_EQ(objects.Starts(o, "Static"), 1) << "a running Static is left alone";
    EXPECT_EQ(o->CurrentScript->Time, 40);

    // A time equal to the script's length already counts as finished.
    o->CurrentScript->Time = (int32_t)o->CurrentScript->Length;
    PlayStaticScript(o);
    EXPECT_EQ(objects.Starts(o, "Static"), 2) << "a finished Static starts again";
    EXPECT_EQ(o->CurrentScript->Time, 0);

    // Time plays no part when a different script is current: "Static" takes over and is started
    // for the third time.
    FEngSetObjectScript(o, "Blink", true);
    PlayStaticScript(o);
    EXPECT_EQ(FEngTestObjects::Current(o), staticHash) << "another script gives way";
    EXPECT_EQ(objects.Starts(o, "Static"), 3);
    // A null object is accepted; the call only has to return.
    PlayStaticScript(nullptr);
}

} // namespace
