// The free-roam pop-up: its eight request slots, the order of importance, the presentation's
// states in time and their sounds, and the message pop-up put aside and brought back.
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "base/WorldTime.h"
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/popups/EventIndicator.h"
#include "fe/hud/tests/HudTestPackage.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FESounds.h"

#include <gtest/gtest.h>

namespace
{

// Each test asks for pop-ups through Show and Hide, moves the world clock by hand with Frame, and
// then reads the slots, the screen objects and the front end's sound record. The HUD is updated
// with no player and no car, so what is seen comes from the requests and the clock alone. Time
// stands still between calls to Frame, which lets a test look just before and exactly at the
// moment a state ends.
struct Popups : ::testing::Test
{
    HudTestPackage Package;
    AudioManager Audio{};
    FEngHUD *Hud = nullptr;
    EventIndicator *Popup = nullptr;

    void SetUp() override
    {
        TheAudioManager = &Audio;
        gWorldTime.Ticks4000 = 40000;
        Hud = new FEngHUD(HudTestPackage::kName, 0);
        Hud->SetFeatures(nullptr, 0, 1u << 1);
        Popup = Hud->Popups;
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use Popup and
        // its objects without checking them again.
        ASSERT_NE(Popup, nullptr);
        ASSERT_NE(Popup->Icon, nullptr);
        ASSERT_NE(Popup->Message, nullptr);
        ASSERT_NE(Popup->Count, nullptr);
    }
    void TearDown() override
    {
        // The HUD goes first, while the audio manager and the service links it may use are still
        // in place. Both are globals that outlive the fixture: a pointer to the dead Audio member
        // or a link set by one test would otherwise reach the next.
        delete Hud;
        TheAudioManager = nullptr;
        gHudServiceLinks = HudServiceLinks{};
    }
    // One frame after `seconds` more of world time.
    void Frame(float seconds = 0.0f)
    {
        // World time runs at 4000 ticks a second, so 0.5 s adds 2000. With no argument the clock
        // stays put and the update still runs, which is how a fresh request gets its first frame.
        gWorldTime.Ticks4000 += (int32_t)(seconds * 4000.0f);
        Hud->Update(nullptr, nullptr);
    }
    const PopupSlot *SlotOf(int key) const
    {
        // The state is tested before the key, so a key left behind in a free slot does not count.
        // A missing slot gives null, which StateOf reports as POPUP_FREE.
        for (const PopupSlot &s : Popup->Slots)
            if (s.State != POPUP_FREE && s.Key == key) return &s;
        return nullptr;
    }
    int StateOf(int key) const { return SlotOf(key) != nullptr ? (int)SlotOf(key)->State : (int)POPUP_FREE; }
};

TEST_F(Popups, NineRequestsOfDifferentKeysKeepTheFirstEight)
{
    // No frame runs in this test, so the accepted requests stay at POPUP_REQUESTED and none moves
    // on to opening.
    for (int key = 1; key <= 9; key++) Popup->Show(key, 0);
    for (int key = 1; key <= 8; key++) EXPECT_EQ(StateOf(key), POPUP_REQUESTED) << key;
    EXPECT_EQ(SlotOf(9), nullptr) << "no free slot for the ninth";
    Popup->Hide(3);
    Popup->Show(9, 0);
    EXPECT_EQ(StateOf(9), POPUP_REQUESTED) << "a hidden pop-up frees its slot";
}

TEST_F(Popups, OpeningAndHoldingPlayTheirSchemesAndAShowWhileUpChangesNothing)
{
    struct Case
    {
        // The message pop-up opens with a sound scheme of its own, 15 against 13 for key 4; both
        // play 14 when they start to hold.
        int Key, OpeningScheme;
    } cases[] = {{4, 13}, {POPUP_KEY_MESSAGES, 15}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Key);
        Popup->Show(c.Key, 2);
        // The count runs on across cases and tests, so it is compared with a value taken just
        // before the frame that should play the sound.
        const int before = GetFrontEndSoundCount();
        Frame();
        EXPECT_EQ(StateOf(c.Key), POPUP_OPENING);
        EXPECT_EQ(GetFrontEndSoundCount(), before + 1);
        EXPECT_EQ(GetLastFrontEndSound(), FEngGetSoundId(11, c.OpeningScheme));
        EXPECT_EQ(FEngGetTextureHash(Popup->Icon), (uint32_t)POPUP_ICON_LIT);
        const int32_t start = SlotOf(c.Key)->Start;

        Popup->Show(c.Key, 7);
        Frame(0.5f);
        EXPECT_EQ(StateOf(c.Key), POPUP_OPENING) << "held for a second";
        EXPECT_EQ(SlotOf(c.Key)->Value, 2) << "a Show while opening keeps the value";
        EXPECT_EQ(SlotOf(c.Key)->Start, start);
        // The two half seconds make 4000 ticks since the opening frame, and the state changes
        // exactly there.
        Frame(0.5f);
        EXPECT_EQ(StateOf(c.Key), POPUP_HOLDING);
        EXPECT_EQ(GetLastFrontEndSound(), FEngGetSoundId(11, 14));
        const int held = GetFrontEndSoundCount();
        Popup->Show(c.Key, 9);
        Frame(0.1f);
        EXPECT_EQ(SlotOf(c.Key)->Value, 2) << "nor while holding";
        EXPECT_EQ(GetFrontEndSoundCount(), held);
        // Hiding empties the slot, so the second case starts with nothing on show.
        Popup->Hide(c.Key);
        EXPECT_EQ(SlotOf(c.Key), nullptr);
    }
}

TEST_F(Popups, ATimedNoticeHoldsForItsSecondsWithoutSound)
{
    HUDShowTimedPopup(3);
    EXPECT_EQ(SlotOf(POPUP_KEY_TIMED), nullptr) << "the HUD of player 0 takes it; none in this test";
    // The value of a timed notice is its length in seconds: with 3 it is still opening 11600 ticks
    // after its first frame and holds at 12000.
    Popup->Show(POPUP_KEY_TIMED, 3);
    const int before = GetFrontEndSoundCount();
    Frame();
    EXPECT_EQ(StateOf(POPUP_KEY_TIMED), POPUP_OPENING);
    Frame(2.9f);
    EXPECT_EQ(StateOf(POPUP_KEY_TIMED), POPUP_OPENING);
    Frame(0.1f);
    EXPECT_EQ(StateOf(POPUP_KEY_TIMED), POPUP_HOLDING);
    Frame(1.1f);
    EXPECT_EQ(StateOf(POPUP_KEY_TIMED), POPUP_FINISHED) << "past 4 s from its start";
    EXPECT_EQ(GetFrontEndSoundCount(), before);
}

TEST_F(Popups, AMessagePopupPutAsideComesBackFinishedWhenTheMoreImportantOneGoes)
{
    Popup->Show(POPUP_KEY_MESSAGES, 2);
    Frame();
    EXPECT_EQ(StateOf(POPUP_KEY_MESSAGES), POPUP_OPENING);
    EXPECT_TRUE(FEngIsScriptRunning(Popup->Message, "animation"));

    Popup->Show(POPUP_KEY_SHOW9, 0);
    // One update both puts the message aside and opens the new pop-up with its sound; the key
    // image follows an update later, hence the second Frame.
    Frame(0.2f);
    EXPECT_EQ(StateOf(POPUP_KEY_MESSAGES), POPUP_FINISHED) << "put aside, not closed";
    EXPECT_EQ(StateOf(POPUP_KEY_SHOW9), POPUP_OPENING);
    EXPECT_EQ(GetLastFrontEndSound(), FEngGetSoundId(11, 13));
    Frame(0.1f);
    EXPECT_EQ(FEngGetTextureHash(Popup->KeyImage), PopupKeyTexture(POPUP_KEY_SHOW9)) << "presented from the next frame";
    EXPECT_TRUE(FEngIsObjectVisible(Popup->KeyImage));

    // The message kept its slot while it was put aside, so it can return once the other slot is
    // free. It returns with the still script and the idle icon, not with the opening animation.
    Popup->Hide(POPUP_KEY_SHOW9);
    Frame(0.2f);
    EXPECT_EQ(StateOf(POPUP_KEY_MESSAGES), POPUP_FINISHED) << "a finished pop-up does not open again by itself";
    EXPECT_TRUE(FEngIsObjectVisible(Popup->Message));
    EXPECT_EQ(FEngGetTextureHash(Popup->Message), (uint32_t)POPUP_MESSAGE_HASH);
    EXPECT_TRUE(FEngIsScriptRunning(Popup->Message, "static"));
    EXPECT_EQ(FEngGetTextureHash(Popup->Icon), (uint32_t)POPUP_ICON_IDLE);

    // Show on a finished slot starts it afresh and takes the new value, unlike Show on one that is
    // opening or holding.
    Popup->Show(POPUP_KEY_MESSAGES, 3);
    Frame();
    EXPECT_EQ(StateOf(POPUP_KEY_MESSAGES), POPUP_OPENING) << "a new message opens the finished pop-up again";
    EXPECT_EQ(SlotOf(POPUP_KEY_MESSAGES)->Value, 3);
}

TEST_F(Popups, TheUnreadMessageWatcherRaisesOnMoreMessagesAndHidesOnNone)
{
    // Being static, the count can be read by a lambda without captures, and the loop below can
    // change it between updates.
    static int unread = 0;
    gHudServiceLinks.UnreadMessages = [] { return unread; };
    UnreadMessageWatcher watcher(Popup);
    const struct
    {
        int Unread;
        int State;
    } steps[] = {{0, POPUP_FREE}, {2, POPUP_REQUESTED}, {1, POPUP_REQUESTED}, {0, POPUP_FREE}, {1, POPUP_REQUESTED}};
    for (const auto &s : steps)
    {
        unread = s.Unread;
        watcher.Update(nullptr);
        EXPECT_EQ(StateOf(POPUP_KEY_MESSAGES), s.State) << s.Unread;
    }
    EXPECT_EQ(watcher.LastCount, 1);
}

TEST_F(Popups, PrioritiesAndItemKeys)
{
    // A larger number means more important. Keys 0 and 21 get 0, below the keys compared here.
    EXPECT_GT(PopupPriority(1), PopupPriority(9));
    EXPECT_GT(PopupPriority(10), PopupPriority(POPUP_KEY_MESSAGES));
    EXPECT_GT(PopupPriority(POPUP_KEY_MESSAGES), PopupPriority(POPUP_KEY_TIMED));
    EXPECT_EQ(PopupPriority(0), 0);
    EXPECT_EQ(PopupPriority(21), 0);
    const struct
    {
        HudPopupItem Item;
        int Key;
    } items[] = {
        {{true, 0, true, 2, 0, 0, false, false}, 12}, {{true, 4, false, 0, 0, 0, false, false}, 11},
        {{true, 9, false, 0, 0, 0, false, false}, 1},  {{false, 0, true, 2, 1, 4, false, false}, 7},
        {{false, 0, true, 0, 1, 4, false, false}, 8},  {{false, 0, true, 0, 0, 4, false, false}, 2},
        {{false, 0, true, 0, 0, 9, false, false}, 5},  {{false, 0, false, 0, 0, 0, true, true}, 17},
        {{false, 0, false, 0, 0, 0, false, true}, 18}, {{false, 0, false, 0, 0, 0, false, false}, 0},
    };
    for (const auto &c : items) EXPECT_EQ(HudPopupKeyForItem(c.Item), c.Key) << c.Key;
}

} // namespace
