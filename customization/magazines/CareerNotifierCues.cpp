// The career notifier's speech cues: the engage dialog, found showcase items, the sponsor choice,
// the intro and the scheduled career events, and the neighbourhood announcement. Cues go to the
// speech-cue sink; the career state they change goes through gCareerNotifierLinks, so it changes
// the same whether a sink is installed or not.
#include "customization/magazines/CareerNotifier.h"

#include "customization/magazines/CareerNotifierLinks.h"
#include "customization/magazines/SpeechCue.h"

enum
{
    NOTIFY_STORY_EVENTS = 3,
    NOTIFY_NEIGHBOURHOODS = 13,
    NOTIFY_MAGAZINE_SUBJECTS = 20,
    NOTIFY_SHOWCASE_CUES = 4,
    CAREER_FLAG_STAGE_ANNOUNCED = 2,
    CAREER_FLAG_SECOND_AREA = 3,
};

static void SetFlagNone(int) {}
static void DoNothing() {}
static void AddMessageNone(uint32_t) {}
static uint32_t NoNeighbourhood() { return 0; }

// Each entry starts as a function that does nothing or answers 0, so the cue code calls the links
// without null tests.
CareerNotifierLinks gCareerNotifierLinks = {SetFlagNone, DoNothing, DoNothing, AddMessageNone, NoNeighbourhood};

void ResetCareerNotifierLinks()
{
    gCareerNotifierLinks = {SetFlagNone, DoNothing, DoNothing, AddMessageNone, NoNeighbourhood};
}

struct KeyBit
{
    uint32_t Key;
    uint32_t Bit;
};

// The first two keys share bit 0x1. A key missing from this table gets 0 from the lookup in
// AnnounceNeighbourhood, which then stays silent.
static const KeyBit sNeighbourhoodBits[NOTIFY_NEIGHBOURHOODS] = {
    {0x101A3187u, 0x1},       {0x1024215Du, 0x1},      {0x30372BBFu, 0x800000}, {0x31AB5422u, 0x80},
    {0x4D451881u, 0x40000},   {0x5755251Fu, 0x200000}, {0x5A5D44A3u, 0x10},     {0xAB3ABABAu, 0x100000},
    {0xAFA49DECu, 0x40},      {0xB8FCE39Au, 0x1000000}, {0xBB0877C8u, 0x8000000}, {0xBB12679Eu, 0x10000000},
    {0xBC4C1F6Eu, 0x8000},
};

// Searched down the first column of pairs, then down the second.
static const KeyBit sMagazineSubjectBits[NOTIFY_MAGAZINE_SUBJECTS] = {
    {0x9E101F88u, 0x10},     {0x601410DCu, 0x80},     {0x601417C4u, 0x4},       {0x9E102056u, 0x40000},
    {0x9E10211Bu, 0x40},     {0x9E102177u, 0x1000000}, {0x9E1021D0u, 0x8000},   {0x72ECA090u, 0x8000},
    {0x60142B3Bu, 0x100000}, {0x9E1021E1u, 0x2000000}, {0x601462B5u, 0x1},      {0x601417C3u, 0x20},
    {0x6014211Au, 0x8},      {0x9E102097u, 0x1000},   {0x9E1021DDu, 0x200000},  {0x60145E23u, 0x2000},
    {0x60145E47u, 0x400000}, {0x9E1021E0u, 0x800},    {0xB5CBEFB2u, 0x800000},  {0x60145EB8u, 0x4000},
};

// The story events whose engage dialog speaks once: the key and its bit cue.
static const uint32_t sStoryKeys[NOTIFY_STORY_EVENTS] = {0x1BCB7AB0u, 0xCA207583u, 0xCA207584u};
// Bits and counts are read with the index found in sStoryKeys, so the three tables must keep the
// same order.
static const uint32_t sStoryBits[NOTIFY_STORY_EVENTS] = {0x200000, 0x80000, 0x100000};
static const uint32_t sStoryCounts[NOTIFY_STORY_EVENTS] = {512, 1, 8};

// The showcase cues of scheduled type 15.
static const uint32_t sShowcaseCues[NOTIFY_SHOWCASE_CUES] = {0x1, 0x2, 0x4, 0x8};

static uint32_t FindBit(const KeyBit *table, int count, uint32_t key, uint32_t otherwise)
{
    for (int i = 0; i < count; i++)
    {
        if (table[i].Key == key)
            return table[i].Bit;
    }
    return otherwise;
}

// The cue value of a magazine or showcase subject: its bit in the magazine subject table.
static uint32_t SubjectCueValue(uint32_t subjectKey)
{
    // An unlisted subject falls back to 0x10, the bit of the table's first entry, so it still gets
    // a cue.
    return FindBit(sMagazineSubjectBits, NOTIFY_MAGAZINE_SUBJECTS, subjectKey, 0x10);
}

static bool IsMagazineKind(int kind) { return kind == 1 || kind == 3; }
static bool IsShowcaseKind(int kind) { return kind == 2 || kind == 4; }

bool CareerNotifier::IsSubjectKnown(uint32_t subjectKey) const
{
    for (int i = 0; i < AnnouncedCount && i < CAREER_NOTIFY_SUBJECTS; i++)
    {
        if (AnnouncedSubjects[i] == subjectKey)
            return true;
    }
    return false;
}

void CareerNotifier::OnEngageDialogShown(bool markerEngaged, uint32_t eventKey, int itemKind, uint32_t itemSubject)
{
    // Cleared before the marker test, so a dialog without an engaged marker also ends the earlier
    // cue's state. Only a story cue sets it again; magazine and showcase cues leave it 0.
    CuePosted = 0;
    if (!markerEngaged)
        return;
    for (int i = 0; i < NOTIFY_STORY_EVENTS; i++)
    {
        if (eventKey != 0 && eventKey == sStoryKeys[i] && !StoryCueDone[i])
        {
            StoryCueDone[i] = 1;
            ApplyBitCue(sStoryBits[i], sStoryCounts[i]);
            CuePosted = 1;
        }
    }
    // Unlike the story cues, these have no done flag and play again whenever the dialog is shown
    // for such an item.
    if (IsMagazineKind(itemKind))
        ApplyMagazineCue(SubjectCueValue(itemSubject), 1);
    else if (IsShowcaseKind(itemKind))
        ApplyShowcaseCue(SubjectCueValue(itemSubject), 1);
}

void CareerNotifier::RegisterShowcaseItem(int kind, uint32_t subjectKey, int rating)
{
    // A full list turns new subjects away entirely: they could not be remembered, so they would be
    // scheduled again at each call.
    if (AnnouncedCount >= CAREER_NOTIFY_SUBJECTS)
        return;
    if (IsMagazineKind(kind))
    {
        if (IsSubjectKnown(subjectKey))
            return;
        AnnouncedSubjects[AnnouncedCount++] = subjectKey;
        // The key passes through the signed slot argument and is cast back to unsigned in
        // HandleScheduled, which keeps its 32 bits.
        AddToFreeSlot(CAREER_NOTIFY_FOLLOW_UP_TICKS, 14, (int32_t)subjectKey);
    }
    else if (IsShowcaseKind(kind))
    {
        // A showcase item met before HandleEvent has seen kind 2 is not remembered, so it can
        // still be registered once the showcase is enabled.
        if (IsSubjectKnown(subjectKey) || !ShowcaseEnabled)
            return;
        AnnouncedSubjects[AnnouncedCount++] = subjectKey;
        AddToFreeSlot(CAREER_NOTIFY_FOLLOW_UP_TICKS, 13, (int32_t)subjectKey);
        ShowcaseSeen = 1;
        if (rating >= 0 && rating < CAREER_NOTIFY_RATINGS)
            RatingFlags[rating] = 1;
    }
}

void CareerNotifier::OnSponsorSigned()
{
    // SponsorCue acts as a latch: repeated calls stay silent until StopSponsorCue clears it. The
    // first choice of a career gets its own cue and a follow-up of type 11 after 1 s; later
    // choices get cue 16.
    if (SponsorCue)
        return;
    SponsorCue = 1;
    if (!SponsorCueDone)
    {
        ApplyBitCue(0x8000000, 32);
        SponsorCueDone = 1;
        AddToFreeSlot(CAREER_NOTIFY_FOLLOW_UP_TICKS, 11, 0);
        return;
    }
    ApplyBitCue(16, 32);
}

void CareerNotifier::StopSponsorCue() { SponsorCue = 0; }
void CareerNotifier::ScheduleType8() { AddToFreeSlot(CAREER_NOTIFY_FOLLOW_UP_TICKS, 8, 0); }
void CareerNotifier::ScheduleType9() { AddToFreeSlot(CAREER_NOTIFY_FOLLOW_UP_TICKS, 9, 0); }

void CareerNotifier::OnGarageEntered()
{
    if (GarageCueDone)
        return;
    GarageCueDone = 1;
    ApplyBitCue(0x10000, 32);
}

void CareerNotifier::PostAudioCue() { ApplyBitCue(0x8000, 32); }
void CareerNotifier::PostIntroCue1() { ApplyBitCue(0x800, 32); }
void CareerNotifier::PostIntroCue2() { ApplyBitCue(0x2, 32); }
void CareerNotifier::PostIntroCue3() { ApplyBitCue(0x10000000, 32); }

void CareerNotifier::ClearSchedule()
{
    // Everything else returns to its default, including LastPost, where 0 means never, so all
    // hourly gates are open again. CurrentTime is carried over.
    const int32_t now = CurrentTime;
    *this = CareerNotifier();
    CurrentTime = now;
}

void CareerNotifier::HandleScheduled(int type, int32_t value)
{
    // Entry 0 is a placeholder, because the counter is raised before it is used as an index.
    static const uint32_t kStageCues[4] = {0, 1, 4, 8};
    static const uint32_t kPlainBits[5] = {64, 128, 256, 0x800000, 0x20000};
    static const uint32_t kPlainCounts[5] = {32, 32, 32, 16, 32};
    static const uint32_t kStageValues[4] = {1, 2, 4, 4}; // stages 2..5
    switch (type)
    {
    case 1:
        // Each type 1 event moves one step: the first plays cue 1, the second 4, the third 8, and
        // further ones do nothing. The third also sets the career flag before the markers are
        // rebuilt, so the rebuild runs with the flag in place.
        if (StageAnnouncement < 3)
        {
            StageAnnouncement++;
            if (StageAnnouncement == 3)
            {
                gCareerNotifierLinks.SetCareerFlag(CAREER_FLAG_STAGE_ANNOUNCED);
                gCareerNotifierLinks.RebuildMarkers();
                gCareerNotifierLinks.DestroyMinimap();
            }
            ApplyStageCue(kStageCues[StageAnnouncement]);
        }
        break;
    case 2:
        ApplyNeighbourhoodCue(0x400000, 8, 8);
        gCareerNotifierLinks.SetCareerFlag(CAREER_FLAG_SECOND_AREA);
        gCareerNotifierLinks.RebuildMarkers();
        gCareerNotifierLinks.DestroyMinimap();
        break;
    case 3:
        ApplyNeighbourhoodCue(0x8000, 1, 1);
        break;
    case 4:
        ApplyBitCue(0x2000, 32);
        gCareerNotifierLinks.AddMessage(0x51B30CECu);
        break;
    case 5:
        if (!FirstCueDone)
        {
            FirstCueDone = 1;
            ApplyBitCue(1, 32);
        }
        break;
    case 6:
        ApplyBitCue(0x1000000, 32);
        gCareerNotifierLinks.AddMessage(0x83914C51u);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        // Both tables are indexed from type 7: type 10 reads entry 3, bit 0x800000 with count 16.
        // A type added to this group needs an entry in each table.
        ApplyBitCue(kPlainBits[type - 7], kPlainCounts[type - 7]);
        break;
    case 12:
        // Stage 2 maps to entry 0 and stage 5 to entry 3; stages 4 and 5 share value 4. The
        // pending stage is cleared even when it is out of range and nothing was spoken.
        if (LastAnnouncedStage >= 2 && LastAnnouncedStage <= 5)
            ApplyValueCue(kStageValues[LastAnnouncedStage - 2], 32);
        LastAnnouncedStage = 0;
        break;
    case 13:
        ApplyShowcaseCue(SubjectCueValue((uint32_t)value), 1);
        PendingShowcase = 0;
        break;
    case 14:
        ApplyMagazineCue(SubjectCueValue((uint32_t)value), 1);
        break;
    case 15:
    {
        // Only the four entries of the cue table are spoken; other values say nothing.
        const uint32_t entry = (uint32_t)value % 256u;
        // Only the low byte counts: 258 gives entry 2 and cue 0x4, while -1 gives 255 and stays
        // silent.
        if (entry < NOTIFY_SHOWCASE_CUES)
            ApplyShowcaseCue(sShowcaseCues[entry], 4);
        break;
    }
    default:
        break;
    }
}

void CareerNotifier::AnnounceNeighbourhood(uint32_t current)
{
    // A hash of 0 leaves LastNeighbourhood alone, so passing through unnamed ground and returning
    // to the same neighbourhood is not a change.
    if (current == 0)
        return;
    // The first known neighbourhood is just a starting point: it is not announced, but it starts
    // the 300 s gap.
    if (!NeighbourhoodKnown)
    {
        NeighbourhoodKnown = 1;
        LastNeighbourhood = current;
        LastAnnouncement = CurrentTime;
        return;
    }
    if (current == LastNeighbourhood)
        return;
    // Stored before the speech and gap tests, so an entry that fails them is not announced late;
    // the player must leave for another neighbourhood and come back.
    LastNeighbourhood = current;
    if (!IsSpeechIdle() || CurrentTime - LastAnnouncement < CAREER_NEIGHBOURHOOD_GAP_TICKS)
        return;
    const uint32_t offered = gCareerNotifierLinks.PickOfferedNeighbourhood();
    // The cue needs an offered event in a neighbourhood other than the one just entered.
    if (offered == 0 || offered == current)
        return;
    const uint32_t bit = FindBit(sNeighbourhoodBits, NOTIFY_NEIGHBOURHOODS, current, 0);
    if (bit == 0)
        return;
    ApplyNeighbourhoodCue(bit, 8, 16);
    LastAnnouncement = CurrentTime;
}
