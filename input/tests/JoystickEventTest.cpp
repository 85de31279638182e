/*
 * Checks the table of event names and the two lookups around it, from number to name and from name
 * to number, without any device or port.
 */
#include "input/JoystickEvent.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(JoystickEvent, NameTableHoldsEveryNamedNumberOnce)
{
    std::set<int> numbers;
    for (const JoystickEventName &e : JoystickEventNames)
    {
        EXPECT_EQ(strncmp(e.Name, "JOY_EVENT_", 10), 0) << e.Name;
        // The insert reports false when the number is already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(numbers.insert(e.Type).second) << "duplicate " << e.Type;
        EXPECT_GE(e.Type, 0);
        EXPECT_LT(e.Type, JOY_EVENT_MAX);
    }
    // A fixed total, so adding or removing a named event means changing this number too.
    EXPECT_EQ(numbers.size(), 223u);
    EXPECT_STREQ(JoystickEventNames[0].Name, "JOY_EVENT_NULL");
    // Unnamed ranges stay unnamed.
    for (int n : {24, 29, 52, 75, 182, 183, 195, 210})
        EXPECT_EQ(GetJoystickEventName(n), nullptr) << n;
}

TEST(JoystickEvent, FindByNameIgnoresCase)
{
    struct Case
    {
        const char *Name;
        int Type;
    } cases[] = {
        {"JOY_EVENT_STEER", JOY_EVENT_STEER},
        {"joy_event_throttle_analog", 146},
        {"Joy_Event_Camera_Editor_Shuttle_Speed", 248},
        {"JOY_EVENT_CARSEL_ORBIT_IN", 70},
        {"JOY_EVENT_NULL", 0},
        {"JOY_EVENT_NO_SUCH_THING", 0},
        {"", 0},
        {"JOY_EVENT_STEE", 0},
        // The stored name carries a trailing comma, so the plain name is unknown.
        {"JOY_EVENT_CAMERA_EDITOR_CUT,", 220},
        {"JOY_EVENT_CAMERA_EDITOR_CUT", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindJoystickEventByName(c.Name), c.Type) << c.Name;
    // 0 is also the number of JOY_EVENT_NULL, so a caller cannot tell that event from an unknown,
    // empty or null name.
    EXPECT_EQ(FindJoystickEventByName(nullptr), 0);
}

} // namespace
