// The career notifier's notifications, their one-hour gate and the follow-ups it schedules; the
// magazine pages; the playlist screen.
#include "customization/magazines/CareerNotifier.h"
#include "customization/CustomizationLinks.h"
#include "customization/magazines/MagazinePages.h"
#include "customization/magazines/PlaylistScreen.h"

#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEObject.h"
#include "render/engine/ScreenCapture.h"

#include "feng/tests/FEngTestObjects.h"

#include <gtest/gtest.h>

// Career events go into a CareerNotifier and the tests read the shared AudioNotification, whose
// Last fields show the latest post and whose Posted counts them. The fixture supplies the audio
// manager, the career game mode and a reset notification, and time moves by writing CurrentTime at
// 4000 ticks a second. Posts are checked against the hourly gate, and follow-ups through the
// notifier's slots. The magazine and playlist tests use no fixture: they replace links or build
// screen objects themselves and must undo their own globals.
static const int32_t MINUTE = 4000 * 60;

class CareerNotifierTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheAudioManager = &Audio;
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        // The notification is reached through a getter and is not part of the fixture, so it is
        // reset for each test. Otherwise Posted would carry on from the test before.
        Notification = GetAudioNotification();
        *Notification = AudioNotification();
    }
    void TearDown() override
    {
        TheAudioManager = nullptr;
        TheFEDatabase.GameMode = 0;
        ResetCustomizationLinks();
    }
    AudioManager Audio = {};
    AudioNotification *Notification = nullptr;
    CareerNotifier Notifier;
};

TEST_F(CareerNotifierTest, AKindPostsAtMostOnceAnHour)
{
    Notifier.CurrentTime = 10;
    EXPECT_TRUE(Notifier.HandleEvent(3));
    EXPECT_EQ(Notification->LastBit, 16u);
    EXPECT_EQ(Notification->LastGroup, 32);
    EXPECT_EQ(Notification->LastLeading[0], 2);
    // Refused after 30 minutes, kind 3 posts again 61 minutes after its first post. The refusal
    // did not restart the hour, since only 31 minutes have passed since then.
    Notifier.CurrentTime += 30 * MINUTE;
    EXPECT_FALSE(Notifier.HandleEvent(3));
    EXPECT_EQ(Notification->Posted, 1);
    Notifier.CurrentTime += 31 * MINUTE;
    EXPECT_TRUE(Notifier.HandleEvent(3));
    EXPECT_EQ(Notification->Posted, 2);

    // Shop kinds go to group 16 through the second operation.
    EXPECT_TRUE(Notifier.RecordTuningVisit(2)); // kind 24
    // Kind 3 has just posted at this same time, so the gate is kept for each kind apart.
    EXPECT_EQ(Notification->LastBit, 32u);
    EXPECT_EQ(Notification->LastGroup, 16);
    EXPECT_EQ(Notification->LastLeading[0], 0);
    EXPECT_TRUE(Notifier.RecordCategoryVisit(0)); // kind 16
    EXPECT_EQ(Notification->LastBit, 0x80000u);
}

TEST_F(CareerNotifierTest, NothingPostsOutsideCareerOrForUnknownKinds)
{
    // This mode alone does not count as career, so every kind is refused whatever its gate says.
    TheFEDatabase.GameMode = GAME_MODE_CAREER_MENUS;
    Notifier.CurrentTime = 10;
    for (int kind = 0; kind < CAREER_NOTIFY_KINDS; kind++)
        EXPECT_FALSE(Notifier.HandleEvent(kind)) << kind;
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    // Career mode is back, so only the range of the kinds and categories can refuse these calls.
    EXPECT_FALSE(Notifier.HandleEvent(28));
    EXPECT_FALSE(Notifier.HandleEvent(-1));
    EXPECT_FALSE(Notifier.RecordCategoryVisit(9));
    EXPECT_EQ(Notification->Posted, 0);
    // Quick race in the career sub-state counts as career.
    TheFEDatabase.GameMode = GAME_MODE_CAREER_MENUS;
    TheFEDatabase.GetRaceOptions().SetRaceType(9);
    // Kind 5 was refused in the loop at the same CurrentTime. That it posts now shows that a
    // refused call does not start the hour.
    EXPECT_TRUE(Notifier.HandleEvent(5));
    // TearDown puts back the game mode but not the race type, so that is done here.
    TheFEDatabase.GetRaceOptions().SetRaceType(0);
}

TEST_F(CareerNotifierTest, FirstShopAndIntroNotificationsScheduleFollowUps)
{
    Notifier.CurrentTime = 100;
    EXPECT_TRUE(Notifier.HandleEvent(4));
    EXPECT_EQ(Notification->LastBit, 0x1000000u);
    EXPECT_EQ(Notifier.FindSlot(4), 0);
    // 4000 ticks are one second. The first post of kind 4 has its own bit and brings this
    // follow-up.
    EXPECT_EQ(Notifier.Slots[0].Delay, 4000);
    EXPECT_TRUE(Notifier.HandleEvent(4)); // the second is an ordinary post
    // CurrentTime has not moved, so the special first post does not close the gate. This ordinary
    // one does, and the third call is refused.
    EXPECT_EQ(Notification->LastBit, 32u);
    EXPECT_FALSE(Notifier.HandleEvent(4)); // and then gated

    EXPECT_TRUE(Notifier.HandleEvent(17));
    EXPECT_EQ(Notification->LastBit, 0x100000u);
    EXPECT_EQ(Notification->LastGroup, 16);
    EXPECT_GE(Notifier.FindSlot(6), 0);
    // 120000 ticks are 30 seconds.
    EXPECT_EQ(Notifier.Slots[Notifier.FindSlot(10)].Delay, 120000);
    // With the intro flag set, kinds 1, 2 and 18 count as kind 17.
    EXPECT_TRUE(Notifier.HandleEvent(2));
    EXPECT_EQ(Notification->LastBit, 0x100000u);
    // Kind 2 was posted as kind 17 and closed that kind's gate, so kind 18, counted as 17 too, is
    // refused although it was never posted itself. Kind2Seen stays 0 for the same reason.
    EXPECT_FALSE(Notifier.HandleEvent(18));
    EXPECT_EQ(Notifier.Kind2Seen, 0);

    // A current event whose intro is done clears the flag; its class may turn kind 1 into 0.
    gCustomizationLinks.GetCurrentCareerEvent = [](CareerEventFacts *out) {
        *out = CareerEventFacts();
        // IntroDone ends the rule that turns kind 1 into 17, and MegaLowClass then turns it into
        // kind 0. Both are needed to reach kind 0's bit.
        out->IntroDone = 1;
        out->MegaLowClass = 1;
        return true;
    };
    EXPECT_TRUE(Notifier.HandleEvent(1));
    EXPECT_EQ(Notification->LastBit, 0x400000u); // kind 0's bit
    // An hour and a minute opens the gate, so what changes the bit from 0x400000 to 1 is that kind
    // 0 has posted before.
    Notifier.CurrentTime += 61 * MINUTE;
    EXPECT_TRUE(Notifier.HandleEvent(1));
    EXPECT_EQ(Notification->LastBit, 1u); // kind 0 posted before: bit 1
}

TEST_F(CareerNotifierTest, EventsScheduleTheirFollowUps)
{
    CareerEventFacts dday = {};
    dday.NameHash = bStringHash("DDAY_EVENT_A");
    // The returned slot is that of kind 3, due after 160000 ticks or 40 seconds. Kind 2 is entered
    // beside it and comes first, after 15 seconds.
    const int slot = Notifier.ScheduleForEvent(dday);
    EXPECT_EQ(Notifier.Slots[slot].Kind, 3);
    EXPECT_EQ(Notifier.Slots[slot].Delay, 160000);
    EXPECT_EQ(Notifier.Slots[Notifier.FindSlot(2)].Delay, 60000);
    // Scheduling the same event again returns the slot already taken, while an event without
    // follow-ups gives -1.
    EXPECT_EQ(Notifier.ScheduleForEvent(dday), slot); // nothing new
    CareerEventFacts other = {};
    EXPECT_EQ(Notifier.ScheduleForEvent(other), -1);

    CareerEventFacts named = {};
    named.NameHash = 0xCA207583u;
    Notifier.ScheduleAfterEvent(named, false);
    Notifier.ScheduleAfterEvent(named, false);
    int ones = 0;
    // FindSlot names a single slot and could not show a duplicate, so the slots holding kind 1 are
    // counted one by one.
    for (const CareerScheduleSlot &s : Notifier.Slots)
        ones += s.Delay != 0 && s.Kind == 1 ? 1 : 0;
    EXPECT_EQ(ones, 1);

    CareerEventFacts stage = {};
    stage.Byte52 = 1;
    stage.Stage = 1;
    stage.IsStageFinal = 1;
    Notifier.ScheduleAfterEvent(stage, true);
    EXPECT_GE(Notifier.FindSlot(5), 0);
    EXPECT_GE(Notifier.FindSlot(7), 0);
    stage.Stage = 5;
    // The first notifier already holds kind 7 from stage 1, so stage 5 needs a new one to show
    // that it adds none.
    CareerNotifier fresh;
    fresh.ScheduleAfterEvent(stage, true);
    EXPECT_EQ(fresh.FindSlot(7), -1);
    // The D-day event moves State to 3, and from then on even a stage 1 event schedules no kind 5.
    fresh.ScheduleAfterEvent(dday, true);
    EXPECT_EQ(fresh.State, 3);
    stage.Stage = 1;
    fresh.ScheduleAfterEvent(stage, true);
    EXPECT_EQ(fresh.FindSlot(5), -1); // after D-day the stage-1 follow-up stops
    // Eight slots at most.
    for (int i = 0; i < 10; i++)
        fresh.AddToFreeSlot(1, 30 + i, 0);
    // Ten adds fill the eight slots however many were taken before, so no slot is free and the
    // result is -1.
    EXPECT_EQ(fresh.AddToFreeSlot(1, 50, 0), -1);
}

// The link lambdas capture nothing, so the records they return and the calls they note are kept at
// file level.
static MagazinePageRecord sPages[2];
static MagazinePageRecord sDefaultPage;
static int sAnimated[4];
static int sMemcardOperation = 0;
static int sMemcardValue = 0;

TEST(MagazinePagesTest, PagesDoorsAndPhotos)
{
    memset(sPages, 0, sizeof(sPages));
    sDefaultPage = MagazinePageRecord();
    sPages[0].Id = 7;
    sPages[1].Id = 9;
    sPages[1].HasCoverCar = 1;
    sPages[1].DoorFlags = 0x5; // bits 0 and 2: parts 0 and 3 open, 2 and 1 shut
    sDefaultPage.Id = -1;
    gCustomizationLinks.GetMagazineTable = [](int *count, const MagazinePageRecord **defaultRecord) {
        *count = 2;
        *defaultRecord = &sDefaultPage;
        return (const MagazinePageRecord *)sPages;
    };
    gCustomizationLinks.GarageAnimateCarPart = [](int part, bool open, float speed) {
        sAnimated[part] = open ? 1 : -1;
        EXPECT_EQ(speed, 20.0f);
    };
    gCustomizationLinks.MemcardManagerSetRequest = [](int operation, int value, const void *, int) {
        sMemcardOperation = operation;
        sMemcardValue = value;
    };
    EXPECT_EQ(FindMagazinePage(9), &sPages[1]);
    // Pages are found by Id, not by place. No record has Id 8, so the default record comes back
    // instead of null.
    EXPECT_EQ(FindMagazinePage(8), &sDefaultPage);

    MagazineScreen screen = {};
    screen.ChosenId = 9;
    ShowMagazinePage(&screen);
    // 1 stands for opened and -1 for shut. The entries start at 0, so the four checks also prove
    // that each part received a call.
    EXPECT_EQ(sAnimated[0], 1);
    EXPECT_EQ(sAnimated[1], -1);
    EXPECT_EQ(sAnimated[2], -1);
    EXPECT_EQ(sAnimated[3], 1);
    EXPECT_EQ(screen.Page.Done, 1); // no page objects: only the done flag

    screen.SavePending = 1;
    // Without a finished capture the request stays pending and can be tried again. Once the
    // capture is ready, the same call sends operation 2 with the page's Id and clears the flag.
    SaveMagazinePhoto(&screen);
    EXPECT_EQ(screen.SavePending, 1); // the capture is not ready
    ScreenCapture::SetReady(true);
    SaveMagazinePhoto(&screen);
    // Readiness is not part of the screen, so it is switched off again for later tests.
    ScreenCapture::SetReady(false);
    EXPECT_EQ(screen.SavePending, 0);
    EXPECT_EQ(sMemcardOperation, 2);
    EXPECT_EQ(sMemcardValue, 9);
    screen.Page.Release();
    EXPECT_EQ(screen.Page.UserMemory, nullptr);
    ResetCustomizationLinks();
}

TEST(PlaylistScreenTest, ModeArrowsAndDroppedSongs)
{
    AudioManager audio = {};
    TheAudioManager = &audio;
    FEngTestObjects made;
    FEObject *rows[3];
    for (FEObject *&row : rows)
        row = made.Make("ROW", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *label = made.Make("LABEL", FE_OBJECT_STRING, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *up = made.Make("UP", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
    FEObject *down = made.Make("DOWN", FE_OBJECT_IMAGE, 0.0f, 0.0f, 10.0f, 10.0f);
    uint8_t mode = 0;
    PlaylistRecord record = {};
    PlaylistScreen screen = {};
    for (int i = 0; i < 3; i++)
        screen.Songs[i] = {100u + i, (uint8_t)(10 + i), rows[i]};
    screen.SongCount = 3;
    // The screen works on the caller's byte through this pointer, which is why the toggle below
    // shows up in the local variable.
    screen.PlayMode = &mode;
    screen.Record = &record;
    screen.ModeLabel = label;
    screen.UpArrow = up;
    screen.DownArrow = down;

    screen.UpdatePlayModeLabel();
    EXPECT_EQ(label->LabelHash, PLAYLIST_MODE_LABEL_0);
    // The rebuild count runs on from earlier tests, so only its growth by 1 is checked.
    const int rebuilds = GetJukeboxRebuildCount();
    EXPECT_TRUE(screen.TogglePlayMode(FE_PAD_RTRIGGER));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(label->LabelHash, PLAYLIST_MODE_LABEL_1);
    EXPECT_EQ(GetLastFrontEndSound(), 3) << "the right trigger";
    EXPECT_EQ(GetJukeboxRebuildCount(), rebuilds + 1);
    EXPECT_FALSE(screen.TogglePlayMode(FE_PAD_UP));

    // Current is 0, the first of three songs, so only the down arrow shows. At 2, the last, it is
    // the other way round.
    screen.UpdateScrollArrows();
    EXPECT_FALSE(FEngIsObjectVisible(up));
    EXPECT_TRUE(FEngIsObjectVisible(down));
    screen.Current = 2;
    screen.UpdateScrollArrows();
    EXPECT_TRUE(FEngIsObjectVisible(up));
    EXPECT_FALSE(FEngIsObjectVisible(down));

    screen.GrabSong();
    EXPECT_TRUE(FEngIsScriptRunning(rows[2], "Grab"));
    // With false the song stays grabbed and nothing is let go. Passing true drops it and fills the
    // record.
    screen.DropSong(false);
    EXPECT_EQ(screen.Grabbed, 1);
    screen.DropSong(true);
    EXPECT_EQ(screen.Grabbed, 0);
    EXPECT_TRUE(FEngIsScriptRunning(rows[2], "UnGrab"));
    // The record holds the dropped song, then the one before it, then the one after it. Bytes[1]
    // is 11, the byte of song 101.
    EXPECT_EQ(record.Words[0], 102u);
    EXPECT_EQ(record.Words[1], 101u);
    EXPECT_EQ(record.Words[2], 0u); // no next song
    EXPECT_EQ(record.Bytes[1], 11);
    // The audio manager is a local variable, so the global must not outlive it.
    TheAudioManager = nullptr;

    CareerExtrasRecord extras;
    // Filling the record with 0x5A first proves that the zeros below come from the reset.
    memset(&extras, 0x5A, sizeof(extras));
    ResetCareerExtras(&extras);
    EXPECT_EQ(extras.Triples[7][2], 0);
    EXPECT_EQ(extras.Block112[111], 0);
}
