/*
 * Picks a scripted scene by filtering table entries against the race situation and drawing one of
 * those left. Read checks the payload's size and points the tables straight into it, so the
 * payload must outlive them. ChooseScene then walks the one table of the requested kind, gathers
 * the fitting entries in Candidates and lets Pick draw among them. Entries are copied out with
 * memcpy before use, so the payload needs no alignment. An entry's place in its table matters, as
 * the availability masks have one bit per index.
 */
#include "anim/scenes/SceneChoice.h"

#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/core/PrintChannels.h"

#include <cstring>

// In the order of Counts; both availability tables share the last size.
static const uint32_t kCaps[7] = {SCENE_CHOICE_INTROS, SCENE_CHOICE_ENDINGS, SCENE_CHOICE_EVENTS,
                                  SCENE_CHOICE_ONLINE_STARTS, SCENE_CHOICE_SHOPS, SCENE_CHOICE_AVAILABILITY,
                                  SCENE_CHOICE_AVAILABILITY};

bool SceneChoiceTables::Read(const uint8_t *payload, uint32_t size)
{
    // Cleared before the size test, so refused tables have zero counts and the searches over them
    // find nothing.
    std::memset((void *)this, 0, sizeof(*this));
    if (payload == nullptr || size < SCENE_CHOICE_TABLES_SIZE)
    {
        SysPrintAlert("scene choice tables of %u bytes refused (%u needed)\n", size, SCENE_CHOICE_TABLES_SIZE);
        return false;
    }
    for (int i = 0; i < 7; i++)
    {
        uint32_t n;
        std::memcpy(&n, payload + 4 * i, 4);
        // A count of 60 intros is cut to 48, which keeps the walks inside the array.
        Counts[i] = n < kCaps[i] ? n : kCaps[i];
    }
    // Each array starts at a fixed offset for its full capacity, whatever its count: 28 + 48 * 12
    // = 604, + 8 * 8 = 668, + 2 * 16 = 700, + 8 * 20 = 860, + 4 * 8 = 892, + 120 * 12 = 2332. A
    // change to a record size or capacity moves all the offsets after it.
    Intros = reinterpret_cast<const SceneChoiceIntro *>(payload + 28);
    Endings = reinterpret_cast<const SceneChoiceEnding *>(payload + 604);
    Events = reinterpret_cast<const SceneChoiceEvent *>(payload + 668);
    OnlineStarts = reinterpret_cast<const SceneChoiceOnlineStart *>(payload + 700);
    Shops = reinterpret_cast<const SceneChoiceShop *>(payload + 860);
    Availability[0] = reinterpret_cast<const SceneChoiceAvailability *>(payload + 892);
    Availability[1] = reinterpret_cast<const SceneChoiceAvailability *>(payload + 2332);
    return true;
}

namespace
{
// Sized for the largest table, and a choice walks just one, so no fitting entry is dropped.
// Entries that name the same scene are kept apart, which raises that scene's odds.
struct Candidates
{
    SceneChoice Items[SCENE_CHOICE_INTROS];
    int Count = 0;
    void Add(uint32_t hash, int param, int kind, int index)
    {
        if (Count < SCENE_CHOICE_INTROS) Items[Count++] = SceneChoice{hash, param, kind + 1, index, 0.0f};
    }
};

const uint8_t kEnabled = 0x40;

// The availability record of the event, or null when the event has none.
const SceneChoiceAvailability *FindAvailability(const SceneChoiceTables &t, int eventId, int directionCode)
{
    // Direction code 1 reads the first table; reverse and 0 both read the second.
    const int table = directionCode == 1 ? 0 : 1;
    const SceneChoiceAvailability *records = t.Availability[table];
    for (uint32_t i = 0; i < t.Counts[5 + table]; i++)
    {
        SceneChoiceAvailability a;
        std::memcpy(&a, &records[i], sizeof(a));
        // The first record of an event wins. The pointer leads into the payload, so callers copy
        // the record before reading it.
        if (a.EventId == (uint32_t)eventId) return &records[i];
    }
    return nullptr;
}

bool IntroAvailable(const SceneChoiceAvailability *a, int index)
{
    // An event without a record is unrestricted, whereas a record with a zero mask rules out every
    // entry.
    if (a == nullptr) return true;
    SceneChoiceAvailability r;
    std::memcpy(&r, a, sizeof(r));
    // Intro 35, for instance, is bit 3 of the high mask. The cap of 48 intros keeps the shift
    // within its 16 bits.
    return index < 32 ? ((r.IntroMask >> index) & 1) != 0 : ((r.IntroMaskHigh >> (index - 32)) & 1) != 0;
}

bool MaskAvailable(const SceneChoiceAvailability *a, int index, bool ending)
{
    if (a == nullptr) return true;
    SceneChoiceAvailability r;
    std::memcpy(&r, a, sizeof(r));
    return (((ending ? r.EndingMask : r.OnlineStartMask) >> index) & 1) != 0;
}

// Every human's position must be allowed, not just one. Humans at 1 and 3 give mask 5: flags 0x47
// fit, 0x43 do not. Without humans the mask is 0 and any entry fits.
bool GridFits(uint8_t flags, uint32_t humanGridMask) { return (flags & humanGridMask) == humanGridMask; }

bool StartKindFits(int trackKind, int entryKind, int racers, uint32_t hash, int param, bool anyParam, bool twoPlayer,
                   bool intro)
{
    // Besides equal kinds there are two exceptions, both for entries of kind 2: IntroNis13 on a
    // kind 3 track with at most two racers, and two-player intros on a kind 1 track.
    if (trackKind == entryKind) return true;
    if (trackKind == 3 && entryKind == 2 && racers <= 2 && hash == bStringHash("IntroNis13") && (anyParam || param == 0))
        return true;
    return intro && trackKind == 1 && entryKind == 2 && twoPlayer;
}

bool Pick(const Candidates &c, SceneChoice *out, unsigned int *seed)
{
    if (c.Count == 0) return false;
    // The draw is used as an index, so it must stay below the count; an empty list has already
    // returned, leaving the caller's result as it was.
    const unsigned int i = seed != nullptr ? bRandomSeeded((unsigned int)c.Count, seed) : bRandom((unsigned int)c.Count);
    *out = c.Items[i];
    return true;
}
} // namespace

float OnlineStartCountdownStep(uint32_t hash)
{
    struct Frames
    {
        const char *Name;
        int Start, End;
    };
    static const Frames kFrames[] = {{"IntroNis08", 180, 260}, {"IntroNis12", 200, 322}, {"IntroNis13", 180, 265},
                                     {"IntroNis14", 200, 320}, {"IntroNis20", 200, 311}, {"IntroNis21", 180, 275}};
    // Scenes missing from the list use these frames, giving 80 / 30 / 3, about 0.89. IntroNis12
    // gives 122 / 30 / 3, about 1.36.
    int start = 180, end = 260;
    for (const Frames &f : kFrames)
        if (bStringHash(f.Name) == hash)
        {
            start = f.Start;
            end = f.End;
        }
    return (float)(end - start) / 30.0f * 0.33333334f;
}

bool NISSelector::ChooseScene(const SceneChoiceTables &t, const SceneChoiceSituation &s, int kind, int directionCode,
                              bool dynoRequest, bool startLineRequest, SceneChoice *out)
{
    *out = SceneChoice{0, 0, kind + 1, 0, 0.0f};
    Candidates c;
    // Only intros, endings and online starts consult this record; event and shop entries ignore
    // it.
    const SceneChoiceAvailability *avail = FindAvailability(t, s.EventId, directionCode);
    switch (kind)
    {
    case SCENE_CHOICE_INTRO:
    {
        // This event has a fixed scene, so it skips the tables and even the crowd test below.
        if (s.EventId == 4706)
        {
            out->Hash = bStringHash("DynoEnter");
            return true;
        }
        if (!s.CrowdEnable) return false;
        for (uint32_t i = 0; i < t.Counts[0]; i++)
        {
            SceneChoiceIntro e;
            std::memcpy(&e, &t.Intros[i], sizeof(e));
            if (!IntroAvailable(avail, (int)i) || !(e.Flags & kEnabled) || !GridFits(e.Flags, s.HumanGridMask)) continue;
            if (s.Racers < e.MinRacers || s.Racers > e.MaxRacers) continue;
            if (!StartKindFits(s.TrackStartKind, e.StartKind, s.Racers, e.SceneHash, e.Param, false, s.TwoPlayer, true))
                continue;
            // Drops IntroNis15 when player 1 starts second with hydraulics of 1 or less.
            if (e.SceneHash == bStringHash("IntroNis15") && !(s.Player1Grid != 2 || s.Player1Hydraulics > 1)) continue;
            const bool n08or12 = e.SceneHash == bStringHash("IntroNis08") || e.SceneHash == bStringHash("IntroNis12");
            if (s.CareerEntrantMode && !n08or12) continue;
            // Two players can only get IntroNis12 with param 2, or IntroNis13 with param 0 or 2.
            // In career entrant mode as well, only the first of these remains.
            if (s.TwoPlayer && !((e.SceneHash == bStringHash("IntroNis12") && e.Param == 2) ||
                                 (e.SceneHash == bStringHash("IntroNis13") && (e.Param == 0 || e.Param == 2))))
                continue;
            c.Add(e.SceneHash, e.Param, kind, (int)i);
        }
        return Pick(c, out, nullptr);
    }
    case SCENE_CHOICE_ENDING:
    {
        if (s.EventId == 4706)
        {
            out->Hash = bStringHash("DynoExit");
            return true;
        }
        const bool styleEvent = s.EventId >= 4174 && s.EventId <= 4179;
        // Events 4174 to 4179 show no ending to a single offline player.
        if (!s.Online && !s.TwoPlayer && styleEvent) return false;
        for (uint32_t i = 0; i < t.Counts[1]; i++)
        {
            SceneChoiceEnding e;
            std::memcpy(&e, &t.Endings[i], sizeof(e));
            if (!MaskAvailable(avail, (int)i, true) || !(e.Flags & kEnabled)) continue;
            if (e.SceneHash == bStringHash("EndingNis01") && !(s.WinnerStateValue > 0.8f)) continue;
            const bool human = (e.Flags & 0x80) != 0;
            // The entry's human bit must equal the winner's: a human ending is never shown for
            // another winner, nor the reverse.
            if (human != (s.Online ? s.WinnerIsLocalHuman : s.WinnerIsPlayerCar)) continue;
            // With less than 1600000 free only EndingNis04 may play; if that entry fails another
            // filter, there is no ending.
            if (s.FreeMemoryPool1 < 1600000u && e.SceneHash != bStringHash("EndingNis04")) continue;
            c.Add(e.SceneHash, e.Param, kind, (int)i);
        }
        return Pick(c, out, nullptr);
    }
    case SCENE_CHOICE_EVENT:
        for (uint32_t i = 0; i < t.Counts[2]; i++)
        {
            SceneChoiceEvent e;
            std::memcpy(&e, &t.Events[i], sizeof(e));
            if ((e.Flags & kEnabled) && e.EventId == (uint32_t)s.EventId) c.Add(e.SceneHash, e.Param, kind, (int)i);
        }
        return Pick(c, out, nullptr);
    case SCENE_CHOICE_ONLINE_START:
    {
        if (s.FERaceType == 8) return false;
        SceneChoiceOnlineStart chosen{};
        for (uint32_t i = 0; i < t.Counts[3]; i++)
        {
            SceneChoiceOnlineStart e;
            std::memcpy(&e, &t.OnlineStarts[i], sizeof(e));
            if (!MaskAvailable(avail, (int)i, false) || !(e.Flags & kEnabled) || !GridFits(e.Flags, s.HumanGridMask)) continue;
            if (s.Racers < e.MinRacers || s.Racers > e.MaxRacers) continue;
            // Unlike an intro, IntroNis13 may pass here with any param, and the two-player
            // exception is off.
            if (!StartKindFits(s.TrackStartKind, e.StartKind, s.Racers, e.SceneHash, e.Param, true, s.TwoPlayer, false))
                continue;
            c.Add(e.SceneHash, e.Param, kind, (int)i);
        }
        // A copy, so the situation's seed does not advance and a repeated call starts from the
        // same seed.
        unsigned int seed = s.OnlineSeed;
        if (!Pick(c, out, &seed)) return false;
        // The scene is still drawn without the crowd, because its length sets the countdown step.
        // Callers must therefore read CountdownStep even though the result is false; Source and
        // Index stay filled in too.
        if (!s.CrowdEnable)
        {
            out->CountdownStep = OnlineStartCountdownStep(out->Hash);
            out->Hash = 0;
            out->Param = 0;
            return false;
        }
        std::memcpy(&chosen, &t.OnlineStarts[out->Index], sizeof(chosen));
        // Grid position 3 reads ParamByGrid[2]; a position outside 1 to 8 keeps the entry's own
        // Param.
        if (s.LocalHumanGrid >= 1 && s.LocalHumanGrid <= 8) out->Param = chosen.ParamByGrid[s.LocalHumanGrid - 1];
        return out->Hash != 0;
    }
    case SCENE_CHOICE_SHOP:
        for (uint32_t i = 0; i < t.Counts[4]; i++)
        {
            SceneChoiceShop e;
            std::memcpy(&e, &t.Shops[i], sizeof(e));
            if (!(e.Flags & kEnabled) || s.EventId != 4000) continue;
            // The dyno request wins when both are set, and with neither no entry is gathered.
            const uint8_t wanted = dynoRequest ? 1 : startLineRequest ? 2 : 0;
            if (wanted != 0 && (e.Kinds & wanted)) c.Add(e.SceneHash, e.Param, kind, (int)i);
        }
        return Pick(c, out, nullptr);
    default:
        return false;
    }
}
