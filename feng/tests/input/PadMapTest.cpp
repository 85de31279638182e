// The pad mapping table: joystick events into per-port pad bits, and the port and mouse helpers.
#include "feng/input/FEInput.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"

#include "input/JoystickEvent.h"

#include <gtest/gtest.h>

namespace
{

// Sends joystick events to FEngJoyHandler and reads the held state back as bits per port; the
// second test checks the small conversions between masks, ports, messages and mouse buttons.
// PortActive replaces the engine's port check and answers from these flags, so a test can unplug a
// controller by clearing one.
bool sPortActive[4];
bool PortActive(int port)
{
    return sPortActive[port];
}

TEST(PadMapTest, EventsSetPortBitsAndAnUnconnectedPortIsCleared)
{
    bool (*saved)(int) = gFEngIsPortActive;
    gFEngIsPortActive = PortActive;
    sPortActive[0] = sPortActive[1] = true;
    FEngJoyHandler(0, JOY_EVENT_FENG_PAD_UP_ALTERNATE, 1, nullptr);
    FEngJoyHandler(0, JOY_EVENT_FENG_SELECT, 0x100, nullptr); // only the value byte counts: 0
    FEngJoyHandler(1, JOY_EVENT_FENG_RACEOPTIONS, 1, nullptr);
    FEngJoyHandler(1, JOY_EVENT_FENG_HELP, 1, nullptr);
    FEngJoyHandler(7, JOY_EVENT_FENG_HELP, 1, nullptr); // no such port: ignored
    EXPECT_EQ(FEngGetPadBits(0), FE_PAD_BIT_UP);
    EXPECT_EQ(FEngGetPadBits(1), 0x400u | 0x2000u);
    EXPECT_EQ(FEngGetPadBits(9), 0u);
    EXPECT_TRUE(FEngAnyPadInput());

    sPortActive[1] = false;
    EXPECT_EQ(FEngGetPadBits(1), 0u);
    // A zero while unplugged could be mere hiding. Still reading zero once the port is back shows
    // that the held states were dropped.
    sPortActive[1] = true;
    EXPECT_EQ(FEngGetPadBits(1), 0u) << "the stale states went with the controller";
    FEngJoyHandler(0, JOY_EVENT_FENG_PAD_UP_ALTERNATE, 0, nullptr);
    EXPECT_FALSE(FEngAnyPadInput());
    gFEngIsPortActive = saved;
}

TEST(PadMapTest, PortMasksPickersAndMouseButtons)
{
    // 0xC has bits 2 and 3 set and the lowest one wins, giving port 2; 0x10 is bit 4, beyond the
    // four ports, so the answer is -1.
    EXPECT_EQ(FEngMaskToPort(0xC), 2);
    EXPECT_EQ(FEngMaskToPort(0x10), -1);
    EXPECT_EQ(FEngPortToMask(3), 8u);
    EXPECT_EQ(FEngPortToMask(4), 0u);
    EXPECT_EQ(FEngPickLeftRight(FE_PAD_LEFT, -1, 1), -1);
    EXPECT_EQ(FEngPickLeftRight(FE_PAD_RIGHT, -1, 1), 1);
    EXPECT_EQ(FEngPickLeftRight(FE_PAD_UP, -1, 1), 0);
    EXPECT_EQ(FEngPickBack(FE_PAD_BACK, 5), 5);
    EXPECT_EQ(FEngPickAccept(FE_PAD_BACK, 5), 0);
    EXPECT_EQ(FEngMouseButtons(true, false, false), 1);
    EXPECT_EQ(FEngMouseButtons(true, false, true), 2) << "swapped buttons: the left one is secondary";
    EXPECT_EQ(FEngMouseButtons(false, true, true), 1);
}

} // namespace
