// The career notifier's saved bytes: a notifier written and read back keeps its saved part, and
// damaged bytes are held to the notifier's ranges.
#include "customization/magazines/CareerNotifierSave.h"

#include "customization/magazines/CareerNotifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

std::vector<uint8_t> Saved(const CareerNotifier &n)
{
    std::vector<uint8_t> bytes(CAREER_NOTIFIER_SAVED_BYTES + 4, 0xEE);
    WriteCareerNotifierSaved(n, bytes.data());
    EXPECT_EQ(bytes[CAREER_NOTIFIER_SAVED_BYTES], 0xEE) << "nothing written past the part";
    bytes.resize(CAREER_NOTIFIER_SAVED_BYTES);
    return bytes;
}

TEST(CareerNotifierSave, AWrittenNotifierReadsBackToTheSameBytes)
{
    CareerNotifier n;
    n.State = 3;
    n.DDayDone = 1;
    n.StoryCueDone[2] = 1;
    n.StageAnnouncement = 2;
    n.ShowcaseEnabled = 1;
    n.RatingFlags[4] = 1;
    n.PendingShowcase = -5;
    for (int i = 0; i < CAREER_NOTIFY_SUBJECTS; i++)
        n.AnnouncedSubjects[i] = 0x1000u + (uint32_t)i;
    n.AnnouncedCount = CAREER_NOTIFY_SUBJECTS;
    n.AddToFreeSlot(-20, 15, 3);
    n.AddToFreeSlot(60000, 2, 0);
    n.LastNeighbourhood = 0x77u;
    n.NeighbourhoodKnown = 1;
    const std::vector<uint8_t> first = Saved(n);
    CareerNotifier back;
    ReadCareerNotifierSaved(&back, first.data());
    EXPECT_EQ(Saved(back), first);
    EXPECT_EQ(back.State, 3);
    EXPECT_EQ(back.StageAnnouncement, 2);
    EXPECT_EQ(back.PendingShowcase, -5);
    EXPECT_EQ(back.AnnouncedSubjects[63], 0x1000u + 63u);
    EXPECT_EQ(back.Slots[0].Delay, -20) << "a due slot waiting for speech stays due";
    EXPECT_EQ(back.Slots[1].Kind, 2);
    EXPECT_EQ(back.NeighbourhoodKnown, 0) << "the neighbourhood announcement belongs to the run";
}

TEST(CareerNotifierSave, DamagedBytesAreHeldToTheNotifiersRanges)
{
    // Offsets in the saved part: flags 0..5, slots from 6 (12 bytes each), the announced stage at
    // 102, story cues 106, the stage announcement 110, the subjects' count 372, rating flags 375.
    std::vector<uint8_t> bytes(CAREER_NOTIFIER_SAVED_BYTES, 0);
    bytes[0] = 7;                                   // a flag of 7
    bytes[6] = 1, bytes[10] = 99;                   // slot 0: kind 99
    bytes[18] = 1, bytes[22] = 0xFF, bytes[25] = 0xFF; // slot 1: kind -1 (its high byte)
    bytes[30] = 1, bytes[34] = 9;                   // slot 2: kind 9, kept
    std::memset(&bytes[102], 0xFF, 4);              // announced stage -1
    bytes[110] = 9;                                 // stage announcement 9
    bytes[372] = 200;                               // 200 subjects
    bytes[375] = 2;                                 // a rating flag of 2
    CareerNotifier n;
    ReadCareerNotifierSaved(&n, bytes.data());
    EXPECT_EQ(n.FirstKind4Done, 1);
    EXPECT_EQ(n.Slots[0].Delay, 0) << "a kind no dispatcher knows frees its slot";
    EXPECT_EQ(n.Slots[0].Kind, 0);
    EXPECT_EQ(n.Slots[1].Kind, 0);
    EXPECT_EQ(n.Slots[2].Kind, 9);
    EXPECT_EQ(n.Slots[2].Delay, 1);
    EXPECT_EQ(n.LastAnnouncedStage, 0);
    EXPECT_EQ(n.StageAnnouncement, 3);
    EXPECT_EQ(n.AnnouncedCount, CAREER_NOTIFY_SUBJECTS);
    EXPECT_EQ(n.RatingFlags[0], 1);
}

// A slot's delay comes back within an hour either way, so that the schedule's counting down stays
// in range: a hostile delay at either end of the 32-bit range is held to the limit.
TEST(CareerNotifierSave, ASavedDelayIsHeldWithinAnHourEitherWay)
{
    const struct
    {
        uint32_t Saved;
        int32_t Read;
    } cases[] = {{0x80000000u, -CAREER_NOTIFY_DELAY_LIMIT},
                 {0x7FFFFFFFu, CAREER_NOTIFY_DELAY_LIMIT},
                 {(uint32_t)-(CAREER_NOTIFY_DELAY_LIMIT + 1), -CAREER_NOTIFY_DELAY_LIMIT},
                 {(uint32_t)(CAREER_NOTIFY_DELAY_LIMIT + 1), CAREER_NOTIFY_DELAY_LIMIT},
                 {(uint32_t)-20, -20},
                 {120000u, 120000}};
    for (const auto &c : cases)
    {
        // Slot 0 from offset 6: its delay, then a kind the dispatcher knows.
        std::vector<uint8_t> bytes(CAREER_NOTIFIER_SAVED_BYTES, 0);
        std::memcpy(&bytes[6], &c.Saved, 4);
        bytes[10] = 9;
        CareerNotifier n;
        ReadCareerNotifierSaved(&n, bytes.data());
        EXPECT_EQ(n.Slots[0].Delay, c.Read) << c.Saved;
        EXPECT_EQ(n.Slots[0].Kind, 9) << c.Saved;
    }
}

} // namespace
