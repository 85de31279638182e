// The player's HUD feature mask: which HUD elements show, from the player's
// mode and camera, the coordinator's and the race's states, the race kind and
// the profile's HUD options. The HUD hears of the mask only when it changes.
#include "race/coordinator/PlayerHudFeatures.h"

#include <cstdio>

#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "base/WorldTime.h"

// Resolves a feature number in three steps: the table for 0 to 28, the three names tested by
// constant, and for the rest a name built from the number, so 30 gives "HUD_FEATURE_30". A number
// outside 0 to 63 gives an empty string, never null. All results live in static storage, so
// callers may keep the pointer and must not free it.
const char *GetHudFeatureName(int feature)
{
    // The position in this table is the feature number, so an entry may not be removed or moved;
    // the two "non-feature" entries hold places 4 and 11.
    static const char *const kNamed[] = {
        "HUD_FEATURE_TRACK_MAP",      "HUD_FEATURE_TIRE_FORCES",    "HUD_FEATURE_RACE_OVER",
        "HUD_FEATURE_CURR_LAP",       "non-feature1",               "HUD_FEATURE_GAUGES_1",
        "HUD_FEATURE_GAUGES_3",       "HUD_FEATURE_SPLIT_TIME",     "HUD_FEATURE_BEST_LAP",
        "HUD_FEATURE_RACE_POSITION",  "HUD_FEATURE_LAP_NUM",        "non-feature2",
        "HUD_FEATURE_RVM",            "HUD_FEATURE_ZONE_LETTERBOX", "HUD_FEATURE_WRONG_WAY",
        "HUD_FEATURE_PURSUIT_ON",     "HUD_FEATURE_SMOKE_SHOW_GAUGES", "HUD_FEATURE_SCORES",
        "HUD_FEATURE_MUSICLABEL",     "HUD_FEATURE_RADARDETECTOR",  "HUD_FEATURE_DIR_TRACKER",
        "HUD_FEATURE_FLAILER_NIS_OVERLAYS", "HUD_FEATURE_RETICLE",  "HUD_FEATURE_LIVE_SPLIT",
        "HUD_FEATURE_BETHECOP",       "HUD_FEATURE_LETTERBOX",      "HUD_FEATURE_PURSUIT_HI",
        "HUD_FEATURE_PURSUIT_NIS",    "HUD_FEATURE_GAUGES_4",
    };
    static char sOther[64][16];
    if (feature < 0 || feature >= 64) return "";
    if (feature < (int)(sizeof(kNamed) / sizeof(kNamed[0]))) return kNamed[feature];
    if (feature == HUD_FEATURE_EVENT_INDICATOR) return "HUD_FEATURE_EVENT_INDICATOR";
    if (feature == HUD_FEATURE_GETAWAY_METER) return "HUD_FEATURE_GETAWAY_METER";
    if (feature == HUD_FEATURE_NITROUS) return "HUD_FEATURE_NITROUS";
    // Each number has its own buffer, filled on first use, so a name handed out earlier is not
    // overwritten by a request for another feature.
    if (sOther[feature][0] == 0) std::snprintf(sOther[feature], sizeof(sOther[feature]), "HUD_FEATURE_%d", feature);
    return sOther[feature];
}

// Without a coordinator this gives RCSTATE_NONE, so callers can compare states without testing the
// pointer first.
static int CoordinatorState() { return TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : RCSTATE_NONE; }

// The profile's HUD option record: race information (0), lap times (1),
// scores (3), live split (4), the mirror mode (16, the drive camera's word), the split-time mode
// (20: 4 shows no split; byte 19 is the drive camera's top byte).
struct HudOptions
{
    uint8_t Bytes[40];
    bool Valid;
    // Joins four bytes, lowest first: 1, 0, 0, 0 gives 1, while 0, 1, 0, 0 gives 256. All four
    // count, so a nonzero byte 19 alone already rules out modes 0 and 1.
    int MirrorMode() const { return Bytes[16] | Bytes[17] << 8 | Bytes[18] << 16 | Bytes[19] << 24; }
};

static HudOptions ReadHudOptions(int index)
{
    // The record starts zeroed, so a byte the call leaves unwritten reads as 0. That means off for
    // the plain switches, but split time stays on (only 4 hides it) and the mirror mode reads as
    // 0, a showing mode; Valid is there to tell that case apart.
    HudOptions o = {};
    o.Valid = gRaceFrontEndLinks.GetHudOptions(index, o.Bytes);
    return o;
}

static bool IsTuningMode() { return TheRaceParameters.PerformanceTuning != 0; }

uint64_t Player::GetScoresFeature() const
{
    return ReadHudOptions(index).Bytes[3] ? HudBit(HUD_FEATURE_SCORES) : 0;
}

uint64_t Player::GetMapFeatures() const
{
    const bool freeRoam = RaceGameMode() == 0;
    uint64_t mask = 0;
    // Free roam and races have separate map options, chosen by the flag. In a two-player game the
    // second player gets no map whatever the option says.
    if (gRaceFrontEndLinks.GetTrackMapOption(freeRoam) && !(gPlayerCount == 2 && index == 1))
        mask |= HudBit(HUD_FEATURE_TRACK_MAP);
    if (freeRoam) mask |= HudBit(HUD_FEATURE_EVENT_INDICATOR);
    return mask;
}

uint64_t Player::GetCameraGaugeFeature() const
{
    const int type = GetCameraType();
    // Camera and mode are alternatives and either is enough: the two modes give the gauges under
    // any camera, even with no mover, when the type is -1.
    if (type == 1 || type == 18 || mode == PLAYER_MODE_FROZEN_ZONE || mode == PLAYER_MODE_AI_DEMO)
        return HudBit(HUD_FEATURE_GAUGES_3);
    return 0;
}

uint64_t Player::GetRaceKindFeatures() const
{
    uint64_t mask = 0;
    if (ReadHudOptions(index).Bytes[0])
    {
        mask |= GetCameraGaugeFeature();
        if (HasNitrous() && !RaceIsDrift() && !TheRaceParameters.IsDriftVariantRace())
            mask |= HudBit(HUD_FEATURE_NITROUS);
    }
    // These bits do not depend on the race information option above. The order decides: a drag or
    // drift race never reaches the get-away test, so only one kind contributes.
    if (RaceIsDrag())
        mask |= HudBit(HUD_FEATURE_29);
    else if (RaceIsDrift())
        mask |= HudBit(HUD_FEATURE_31);
    else if (RaceGameMode() == 7)
        mask |= HudBit(HUD_FEATURE_LAP_NUM) | HudBit(HUD_FEATURE_GETAWAY_METER);
    return mask;
}

uint64_t Player::GetTuningHudFeatures() const
{
    // Outside free roam and drag, a car that has its Racing part gets no tuning HUD at all.
    if (car != nullptr && car->Racing != nullptr && RaceGameMode() != 0 && !RaceIsDrag()) return 0;
    if (CoordinatorState() == RCSTATE_PAUSE) return 0;
    uint64_t mask = GetRaceKindFeatures() | HudBit(HUD_FEATURE_11) | HudBit(HUD_FEATURE_WRONG_WAY);
    if (gRaceFrontEndLinks.GetTrackMapOption(false)) mask |= HudBit(HUD_FEATURE_TRACK_MAP);
    // Drift scores show here without asking the profile's scores option, unlike GetScoresFeature.
    if (RaceIsDrift()) mask |= HudBit(HUD_FEATURE_SCORES);
    // Set here because ComputeHudFeatures returns this mask directly during a one-player countdown
    // and so skips its own step for this bit.
    if (CoordinatorState() != RCSTATE_POSTRACE && !preRaceFlag) mask |= HudBit(HUD_FEATURE_49);
    return mask;
}

// The race's own features: laps, splits, position, live split, wrong way and
// the get-away meter, from the player's HUD options.
uint64_t Player::GetHudFeatures() const
{
    const int gameMode = RaceGameMode();
    if (gameMode == 0) return 0;
    const HudOptions o = ReadHudOptions(index);
    const bool drift = RaceIsDrift();
    const int laps = RaceLapCount();
    uint64_t mask = 0;
    if (o.Bytes[1])
        mask |= HudBit(HUD_FEATURE_CURR_LAP) | HudBit(HUD_FEATURE_BEST_LAP) | HudBit(HUD_FEATURE_LAP_NUM);
    if (o.Bytes[20] != 4 && !drift) mask |= HudBit(HUD_FEATURE_SPLIT_TIME);
    if (o.Bytes[0])
    {
        // A lone racer has no position to show, nor does a mode 1 race with no laps.
        const bool several = RaceRacerTotal() != 1 && !(gameMode == 1 && laps == 0);
        // Drift shows a position even for a lone racer, except in mode 2 when the race is not
        // point to point. A lone drift in mode 1 therefore shows it, and in mode 2 only from point
        // to point.
        const bool driftPosition = drift && !(gameMode == 2 && !RaceIsPointToPoint());
        if (several || driftPosition) mask |= HudBit(HUD_FEATURE_RACE_POSITION);
    }
    if (o.Bytes[4] && RaceTargetTimeUnset() && gameMode != 7 && !TheRaceParameters.SkipsIntroScene() && !RaceIsDrag())
        mask |= HudBit(HUD_FEATURE_LIVE_SPLIT);
    if (!(gameMode == 1 && laps == 0)) mask |= HudBit(HUD_FEATURE_WRONG_WAY);
    if (gameMode == 7) mask |= HudBit(HUD_FEATURE_GETAWAY_METER);
    return mask;
}

// The features of the player's HUD style (its HUD state) once nothing
// overrides them.
static uint64_t StyleFeatures(const Player *p)
{
    const uint64_t music = HudBit(HUD_FEATURE_MUSICLABEL);
    const HudOptions o = ReadHudOptions(p->index);
    uint64_t mask;
    switch (p->hudState)
    {
    case PLAYER_HUD_STATE_ALL_ON:
        // Returns at once, so the tuning mask replaces the whole style and skips the masking at
        // the end.
        if (IsTuningMode()) return p->GetTuningHudFeatures();
        mask = music | HudBit(HUD_FEATURE_39) | HudBit(HUD_FEATURE_DIR_TRACKER) | p->GetMapFeatures() |
               p->GetHudFeatures() | p->GetScoresFeature() | p->GetRaceKindFeatures();
        // Valid is needed because an unread record would look like mirror mode 0.
        if (p->mirrorView != 0 && !p->mirrorSuppress && (o.MirrorMode() == 0 || o.MirrorMode() == 1) && o.Valid)
            mask |= HudBit(HUD_FEATURE_RVM);
        break;
    case PLAYER_HUD_STATE_TRACKMAP_ONLY:
        mask = music;
        if (gPlayerCount < 2 && gRaceFrontEndLinks.GetTrackMapOption(RaceGameMode() == 0))
            mask |= HudBit(HUD_FEATURE_TRACK_MAP);
        return mask;
    case PLAYER_HUD_STATE_GAUGES_ONLY:
        mask = music | p->GetCameraGaugeFeature();
        break;
    default:
        mask = music;
        // One player is done with the music label; with two, the mask goes on through the common
        // masking below.
        if (gPlayerCount < 2) return mask;
        break;
    }
    if (mask & HudBit(HUD_FEATURE_PURSUIT_HI)) mask = (mask & ~HudBit(HUD_FEATURE_PURSUIT_HI)) | HudBit(HUD_FEATURE_PURSUIT_ON);
    // The direction tracker is set only by the all-on style, and a two-player game loses it even
    // there.
    if (p->hudState != PLAYER_HUD_STATE_ALL_ON || gPlayerCount == 2) mask &= ~HudBit(HUD_FEATURE_DIR_TRACKER);
    return mask & ~HudBit(HUD_FEATURE_51);
}

uint64_t Player::ComputeHudFeatures() const
{
    if (car == nullptr) return 0;
    const int type = GetCameraType();
    // The early exits run from here in order of priority. The free and route-editor cameras come
    // before the mode tests, so they keep the map even in the pause menu. None of these exits
    // reaches the last step, which adds bit 49.
    if (type == 2 || type == 3) return HudBit(HUD_FEATURE_TRACK_MAP);
    if (type == 4 || type == 18) return 0;
    if (mode == PLAYER_MODE_PAUSEMENU || mode == PLAYER_MODE_FROZEN_ZONE || mode == PLAYER_MODE_AI_DEMO) return 0;
    const int state = CoordinatorState();
    if (preRaceFlag && state != RCSTATE_RACE_IN_PROGRESS) return 0;
    if (gRaceFrontEndLinks.IsDialogUp()) return 0;

    const uint64_t music = HudBit(HUD_FEATURE_MUSICLABEL);
    uint64_t mask = 0;
    const int stage = RaceGetStage();
    // A player driving its car in the race (ordinary or drag) sees the race's HUD as a player
    // without a mode does; a finished player sees the race-over message until the post-race
    // screens open over it; every other mode (auto pilot, turret, pre-race, the free-roam engage
    // mode) only the music label.
    if (mode == PLAYER_MODE_FINISH_RACE)
        mask = music | (TheRaceCoordinator != nullptr && TheRaceCoordinator->PostRaceShown ? 0
                                                                                          : HudBit(HUD_FEATURE_RACE_OVER));
    else if (mode != PLAYER_MODE_NONE && mode != PLAYER_MODE_CAR_RACING && mode != PLAYER_MODE_DRAG_RACING)
        mask = music;
    else if (state == RCSTATE_LOADING || state == RCSTATE_INSTANT_REPLAY || state == RCSTATE_POSTRACE)
        mask = 0;
    else if (stage == RACE_STAGE_FLYBY || stage == RACE_STAGE_PRERACE)
        mask = HudBit(HUD_FEATURE_LETTERBOX);
    else if (stage == RACE_STAGE_COUNTDOWN && gPlayerCount == 1)
    {
        // Only a one-player countdown comes this way; with two players the countdown falls through
        // to the later branches and normally to the HUD style.
        if (IsTuningMode()) return GetTuningHudFeatures();
        if (state == RCSTATE_PAUSE)
            mask = music;
        else
        {
            mask = music | GetScoresFeature();
            if (ReadHudOptions(index).Bytes[0])
            {
                mask |= GetCameraGaugeFeature();
                if (!RaceIsDrift() && !TheRaceParameters.IsDriftVariantRace() && HasNitrous())
                    mask |= HudBit(HUD_FEATURE_NITROUS);
                if (RaceIsDrag()) mask |= HudBit(HUD_FEATURE_29);
            }
        }
    }
    else if (noticeStamp != 0 && gWorldTime.Ticks60 - noticeStamp < 180)
        mask = music | HudBit(HUD_FEATURE_4);
    else if (letterbox)
        mask = HudBit(HUD_FEATURE_LETTERBOX);
    else if (state == RCSTATE_PAUSE)
    {
        mask = music;
        // The pointer needs no test: CoordinatorState can report a pause only when a coordinator
        // exists.
        if (TheRaceCoordinator->IsReplayPauseState()) mask |= HudBit(HUD_FEATURE_LETTERBOX);
        if (RaceIsOnline()) mask |= HudBit(HUD_FEATURE_WRONG_WAY);
    }
    else
        mask = StyleFeatures(this);

    // Added on top of whichever branch ran, so it can be the only bit set, as while a race is
    // loading.
    if (state != RCSTATE_PAUSE && state != RCSTATE_POSTRACE && RaceGameMode() != 0 && !preRaceFlag)
        mask |= HudBit(HUD_FEATURE_49);
    return mask;
}

void Player::UpdateHudFeatures()
{
    // The mask goes out before the per-call update, so the HUD updates with the current features.
    // The comparison uses only lastHudMask: if hud were replaced while the mask stayed equal, the
    // new HUD would not be told.
    const uint64_t mask = ComputeHudFeatures();
    if (mask != lastHudMask)
    {
        gRaceHudLinks.SetHudFeatures(hud, this, mask);
        lastHudMask = mask;
    }
    gRaceHudLinks.UpdatePlayerHud(hud, this, car);
}
