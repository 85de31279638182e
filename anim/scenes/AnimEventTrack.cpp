/*
 * Reads timed events from text scripts into a fixed-size list and carries them out as the track's
 * clock passes them. Loading clears the track, parses each "EVENT:" entry, where one sequence name
 * can expand into several events, and sorts the list by time. UpdateEventTrack then walks the list
 * forward with a single index and hands due events to Play, which acts through the callbacks in
 * gEventTrackActions. Car effects are different: Play only stores their intensity per effect and
 * car slot, and each update emits those that are on. Event times are in frames, the track's clock
 * in seconds.
 */
#include "anim/scenes/AnimEventTrack.h"

#include "anim/WorldAnimations.h"
#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/core/PrintChannels.h"
#include "base/files/TextScript.h"
#include "base/files/bFile.h"

#include <cstring>

// Shared by every track. Play and UpdateEventTrack test a callback for null before calling it, so
// a host may fill in only some of them.
EventTrackActions gEventTrackActions;

void ResetEventTrackActions() { gEventTrackActions = EventTrackActions{}; }

struct NameCode
{
    const char *Name;
    int Code;
};

// Needs an exact match, including case, and gives -1 for a null or unknown name. The count is
// passed by hand, so it must follow any change to a table.
static int LookUp(const NameCode *table, int count, const char *name)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < count; i++)
        if (std::strcmp(table[i].Name, name) == 0) return table[i].Code;
    return -1;
}

int EventTrackEffectCode(const char *name)
{
    static const NameCode kTable[] = {
        {"CARFX_NITRO", 10}, {"CARFX_EXHAUST_SMOKE", 11}, {"CARFX_EXHAUST_BLOWOFF", 12}, {"CARFX_NOS_BLOWOFF", 13}};
    return LookUp(kTable, 4, name);
}

// The numbers run around the car, so rear right (2) comes before rear left (3).
int EventTrackWheel(const char *name)
{
    static const NameCode kTable[] = {{"CAR_WHEEL_FL", 0}, {"CAR_WHEEL_FR", 1}, {"CAR_WHEEL_RR", 2}, {"CAR_WHEEL_RL", 3}};
    return LookUp(kTable, 4, name);
}

int EventTrackMessage(const char *name)
{
    static const NameCode kTable[] = {{"DOOR_POSITION", 1}, {"ANIM_POSITION", 2}};
    return LookUp(kTable, 2, name);
}

CAnimEventTrack::CAnimEventTrack() : Owner(nullptr) { Clear(); }

// Owner is left alone, as both loaders set it themselves. Clearing Effects also stops any effect
// that was still being emitted.
void CAnimEventTrack::Clear()
{
    TrackTime = 0.0f;
    NextEvent = 0;
    Count = 0;
    Refused = 0;
    std::memset(Events, 0, sizeof(Events));
    std::memset(Effects, 0, sizeof(Effects));
}

// Rewinds the clock for another run of the same events; the list and the stored effect values stay
// as they are.
void CAnimEventTrack::Restart()
{
    TrackTime = 0.0f;
    NextEvent = 0;
}

bool CAnimEventTrack::Add(const AnimEvent &event)
{
    if (Count >= EVENT_TRACK_MAX_EVENTS)
    {
        // Refused counts each event turned away, but only the first one after a Clear prints the
        // message.
        if (Refused++ == 0) SysPrintAlert("event track full: events beyond %d are left out\n", EVENT_TRACK_MAX_EVENTS);
        return false;
    }
    Events[Count++] = event;
    return true;
}

static AnimEvent MakeEvent(int kind, float time, int a, float value1, float value2)
{
    AnimEvent e{};
    e.Kind = kind;
    e.Time = time;
    e.A = a;
    e.Value1 = value1;
    e.Value2 = value2;
    return e;
}

// Each read takes the next argument of the entry, so the order of the reads is the script's
// argument order and must not be changed. The time comes first, then the name.
void CAnimEventTrack::ParseEvent(TextScript *script)
{
    const float time = script->GetNextFloat();
    const char *name = script->GetNextArgument();
    if (name == nullptr) return;
    AnimEvent e{};
    e.Time = time;
    if (std::strcmp(name, "CAR_TRIGGER_EFFECT") == 0)
    {
        e.Kind = ANIM_EVENT_CAR_TRIGGER_EFFECT;
        e.A = script->GetNextInt();
        e.B = EventTrackEffectCode(script->GetNextArgument());
        e.Value1 = script->GetNextFloat();
        e.C = script->GetNextInt();
    }
    else if (std::strcmp(name, "CAR_HYDRAULIC_BOUNCE") == 0 || std::strcmp(name, "CAR_HYDRAULIC_EXTEND") == 0)
    {
        e.Kind = name[13] == 'B' ? ANIM_EVENT_CAR_HYDRAULIC_BOUNCE : ANIM_EVENT_CAR_HYDRAULIC_EXTEND;
        e.A = script->GetNextInt();
        e.B = EventTrackWheel(script->GetNextArgument());
        e.Value1 = script->GetNextFloat();
    }
    else if (std::strcmp(name, "CAR_BRAKE_LOCK") == 0 || std::strcmp(name, "CAR_BURNOUT_ADDITIVE") == 0)
    {
        // Both names have a B at index 4, so index 5 decides: R for the brake lock, U for the
        // burnout.
        e.Kind = name[4] == 'B' && name[5] == 'R' ? ANIM_EVENT_CAR_BRAKE_LOCK : ANIM_EVENT_CAR_BURNOUT_ADDITIVE;
        e.A = script->GetNextInt();
        e.Value1 = script->GetNextFloat();
    }
    else if (std::strcmp(name, "CAR_ENGINE_TORQUE") == 0 || std::strcmp(name, "CAR_AUDIO_REV") == 0)
    {
        e.Kind = name[4] == 'E' ? ANIM_EVENT_CAR_ENGINE_TORQUE : ANIM_EVENT_CAR_AUDIO_REV;
        e.A = script->GetNextInt();
        e.Value1 = script->GetNextFloat();
        e.Value2 = script->GetNextFloat();
    }
    else if (std::strcmp(name, "CAR_AUDIO_PATTERN") == 0)
    {
        e.Kind = ANIM_EVENT_CAR_AUDIO_PATTERN;
        e.A = script->GetNextInt();
        e.B = script->GetNextInt();
        e.Value1 = script->GetNextFloat();
    }
    else if (std::strcmp(name, "SCREEN_FLASH") == 0)
    {
        e.Kind = ANIM_EVENT_SCREEN_FLASH;
        e.A = script->GetNextInt();
        e.Value1 = script->GetNextFloat();
    }
    else if (std::strcmp(name, "WORLD_ANIM_EVENT") == 0)
    {
        const char *animName = script->GetNextArgumentIfAny();
        if (animName == nullptr) return;
        e.Kind = ANIM_EVENT_WORLD_ANIM_EVENT;
        e.B = (int32_t)bStringHash(animName);
    }
    else if (std::strcmp(name, "WORLD_MESSAGE") == 0)
    {
        e.Kind = ANIM_EVENT_WORLD_MESSAGE;
        // An unknown message name is stored as -1, for which Play sends nothing.
        e.A = EventTrackMessage(script->GetNextArgument());
        e.Value1 = script->GetNextFloat();
        e.Value2 = script->GetNextFloat();
        const char *target = script->GetNextArgumentIfAny();
        e.B = target != nullptr ? (int32_t)bStringHash(target) : 0;
    }
    else if (std::strcmp(name, "SEQ_CAR_NITRO") == 0)
    {
        const int car = script->GetNextInt();
        const float s = script->GetNextFloat();
        // From frame 30 with s = 1: torque 0.5 at 30, effect 10 on with intensity 2 at 32, off
        // again at 35, torque back to 0 at 40.
        AnimEvent fx = MakeEvent(ANIM_EVENT_CAR_TRIGGER_EFFECT, time + 2.0f, car, 2.0f, 0.0f);
        fx.B = 10;
        fx.C = 3;
        Add(MakeEvent(ANIM_EVENT_CAR_ENGINE_TORQUE, time, car, 0.5f * s, 0.5f));
        Add(fx);
        fx.Time = time + 5.0f;
        fx.Value1 = 0.0f;
        Add(fx);
        Add(MakeEvent(ANIM_EVENT_CAR_ENGINE_TORQUE, time + 10.0f, car, 0.0f, 0.0f));
        return;
    }
    else if (std::strcmp(name, "SEQ_CAR_BURNOUT") == 0)
    {
        const int car = script->GetNextInt();
        const float d = script->GetNextFloat();
        struct Step
        {
            float At;
            // When set, At counts from the end of the burnout (time + d) instead of its start.
            bool FromEnd;
            int Kind;
            float V1, V2;
        };
        static const Step kSteps[16] = {
            {0, false, 5, 5, 0},       {0, false, 6, 0.1f, -2},   {3, false, 5, 10, 0},      {3, false, 6, 0, -2},
            {8, false, 6, 0, 2},       {12, false, 6, 0, -1},     {17, false, 6, 0, 1},      {22, false, 6, 0, -0.5f},
            {27, false, 6, 0, 0.5f},   {32, false, 6, 0, 1},      {-20, true, 5, 10, 0},     {-15, true, 5, 8, 0},
            {-10, true, 5, 6, 0},      {-10, true, 6, 0, 0},      {-5, true, 5, 3, 0},       {0, true, 5, 0, 0}};
        // The table need not come out in time order: with d = 40 the -20 step falls at +20, ahead
        // of the +22 step. ReadScript sorts afterwards.
        for (const Step &step : kSteps)
            Add(MakeEvent(step.Kind, time + (step.FromEnd ? d : 0.0f) + step.At, car, step.V1, step.V2));
        return;
    }
    else if (std::strcmp(name, "SEQ_CAR_TORQUE") == 0)
    {
        const int car = script->GetNextInt();
        const float d = script->GetNextFloat();
        const float s = script->GetNextFloat();
        const float interval = script->GetNextFloat();
        Add(MakeEvent(ANIM_EVENT_CAR_ENGINE_TORQUE, time, car, 0.5f * s, 0.5f));
        // An interval of 0 or less would never pass the duration: only the start and the end.
        float h = 0.0f;
        bool left = true;
        if (interval > 0.0f)
        {
            // With d = 10, interval 4 and s = 2, events fall at +4 (-1, 0.5), +8 (1, -0.5) and +12
            // (-1, 0.5). The loop leaves h at 12, so the closing zero comes at +16.
            for (; h < d; h += interval)
            {
                const float v1 = left ? -0.5f : 0.5f;
                // Once the track is full no later event would fit either, so the loop stops
                // instead of running through the rest of the duration.
                if (!Add(MakeEvent(ANIM_EVENT_CAR_ENGINE_TORQUE, time + h + interval, car, v1 * s, -v1)))
                    return;
                left = !left;
            }
        }
        const float step = interval > 0.0f ? interval : 0.0f;
        // Without an interval this has the same time as the opening event; the stable sort keeps
        // it second, so the torque ends at zero.
        Add(MakeEvent(ANIM_EVENT_CAR_ENGINE_TORQUE, time + h + step, car, 0.0f, 0.0f));
        return;
    }
    else
        return; // an unknown name stores nothing
    // Reached by the names that make a single event; the sequences have added theirs and returned.
    Add(e);
}

// UpdateEventTrack looks only at the next event in the list, so a later time placed ahead of an
// earlier one would hold the earlier one back.
void CAnimEventTrack::Sort()
{
    // Insertion sort: stable, so events of one time keep the file's order and runs repeat.
    for (int i = 1; i < Count; i++)
    {
        const AnimEvent e = Events[i];
        int j = i - 1;
        while (j >= 0 && Events[j].Time > e.Time)
        {
            Events[j + 1] = Events[j];
            j--;
        }
        Events[j + 1] = e;
    }
}

// Appends to what the track already holds, so the loaders call Clear first. One sort at the end is
// enough, and it is needed because a sequence can reach past the entries that follow it.
void CAnimEventTrack::ReadScript(TextScript *script)
{
    while (script->FindCommand("EVENT:") != nullptr)
        ParseEvent(script);
    Sort();
}

// True means the file was opened and read, even if it held no events.
static bool ReadTrackFile(CAnimEventTrack *track, const char *path)
{
    if (!bFileExists(path)) return false;
    TextScript script;
    if (!script.Open(path, false)) return false;
    track->ReadScript(&script);
    script.Close();
    return true;
}

// The track is cleared before the file is looked for, so a missing script leaves an empty track
// rather than the previous scene's events.
bool CAnimEventTrack::LoadSceneEventTrack(const char *sceneName)
{
    Clear();
    char path[128];
    bSPrintf(path, "NIS\\Scene_%s_EvtTrk.txt", sceneName != nullptr ? sceneName : "");
    const bool found = ReadTrackFile(this, path);
    Owner = nullptr;
    return found;
}

bool CAnimEventTrack::LoadWorldEventTrack(uint32_t trackKey, WorldAnimInstance *instance)
{
    Clear();
    // Set before the lookup, so the instance stays recorded even when the key has no file and the
    // result is false.
    Owner = instance;
    const char *file = FindWorldAnimEventTrackFile(trackKey);
    if (file == nullptr) return false;
    char path[96];
    bSPrintf(path, "WORLDANIMS\\%s", file);
    return ReadTrackFile(this, path);
}

// Scripts number cars from 1, while the slots count from 0; Play subtracts 1 after this check.
static bool ValidCar(int number) { return number >= 1 && number <= EVENT_TRACK_CAR_SLOTS; }

void CAnimEventTrack::Play(const AnimEvent &e)
{
    const EventTrackActions &act = gEventTrackActions;
    switch (e.Kind)
    {
    // These kinds are handled before the car check because their A is not needed as a car number;
    // for a message it is the message code.
    case ANIM_EVENT_WORLD_MESSAGE:
        if (act.SendWorldMessage == nullptr) return;
        if (e.A == 1)
            act.SendWorldMessage(bStringHash("WAM_NIS_DOOR_CONTROL_MSG"), 0, e.Value1, e.Value2);
        else if (e.A == 2)
            act.SendWorldMessage(bStringHash("WAM_NIS_GENERIC_CONTROL_MSG"), (uint32_t)e.B, e.Value1, e.Value2);
        return;
    case ANIM_EVENT_SCREEN_FLASH:
        if (act.ScreenFlash != nullptr) act.ScreenFlash();
        return;
    case ANIM_EVENT_WORLD_ANIM_EVENT:
        return;
    default:
        break;
    }
    if (!ValidCar(e.A)) return;
    const int slot = e.A - 1;
    if (e.Kind == ANIM_EVENT_CAR_TRIGGER_EFFECT)
    {
        const int code = e.B - EVENT_TRACK_EFFECT_FIRST;
        if (code < 0 || code >= EVENT_TRACK_EFFECT_CODES) return;
        // Only stores the values, so no car has to be in the slot yet. The effect stays on until
        // another event for the same code and slot changes it; an intensity of 0 turns it off.
        Effects[code][slot] = EventTrackCarEffect{e.B, e.Value1, e.C};
        return;
    }
    void *car = act.GetSlotCar != nullptr ? act.GetSlotCar(slot) : nullptr;
    if (car == nullptr) return;
    switch (e.Kind)
    {
    case ANIM_EVENT_CAR_HYDRAULIC_BOUNCE:
    case ANIM_EVENT_CAR_HYDRAULIC_EXTEND:
        // An unknown wheel (-1) does nothing.
        if (e.B >= 0 && e.B < 4 && act.SetHydraulic != nullptr)
            act.SetHydraulic(car, e.Kind == ANIM_EVENT_CAR_HYDRAULIC_EXTEND, e.B, e.Value1);
        break;
    case ANIM_EVENT_CAR_BRAKE_LOCK:
        if (act.SetBrakeLock != nullptr) act.SetBrakeLock(car, e.Value1);
        break;
    case ANIM_EVENT_CAR_BURNOUT_ADDITIVE:
        if (act.SetBurnout != nullptr) act.SetBurnout(car, e.Value1);
        break;
    case ANIM_EVENT_CAR_ENGINE_TORQUE:
        if (act.SetTorque != nullptr) act.SetTorque(car, e.Value1, e.Value2);
        break;
    case ANIM_EVENT_CAR_AUDIO_PATTERN:
        // Value1 is cut to a whole number: 2.9 is sent as 2.
        if (act.SendAudio != nullptr) act.SendAudio(car, 7, e.B, (int)e.Value1);
        break;
    case ANIM_EVENT_CAR_AUDIO_REV:
        if (act.SendAudio != nullptr) act.SendAudio(car, 8, (int)e.Value1, (int)e.Value2);
        break;
    default:
        break;
    }
}

void CAnimEventTrack::UpdateEventTrack(float dt)
{
    TrackTime += dt;
    const int begin = NextEvent;
    // Strictly later, so an event at time 0 waits for the first update with a positive dt.
    if (begin < Count && TrackTime > Events[begin].Time / ANIM_EVENT_FRAMES_PER_SECOND)
    {
        // Moves past every event that is due: with times of 0.1, 0.2, 0.2 and 0.4 s and the clock
        // at 0.3, NextEvent goes from 0 to 3, and one long tick plays all three in order.
        while (NextEvent < Count)
        {
            NextEvent++;
            if (NextEvent >= Count || !(Events[NextEvent].Time / ANIM_EVENT_FRAMES_PER_SECOND < TrackTime)) break;
        }
    }
    for (int i = begin; i < NextEvent; i++)
        Play(Events[i]);
    const EventTrackActions &act = gEventTrackActions;
    // Emission comes after the events, so an effect switched on in this tick is emitted in this
    // tick too.
    if (act.EmitEffect == nullptr || act.GetSlotCar == nullptr) return;
    for (int slot = 0; slot < EVENT_TRACK_CAR_SLOTS; slot++)
    {
        void *car = act.GetSlotCar(slot);
        // An empty slot is passed over but keeps its stored effects, which are emitted once a car
        // is there.
        if (car == nullptr) continue;
        for (int code = 0; code < EVENT_TRACK_EFFECT_CODES; code++)
        {
            const EventTrackCarEffect &fx = Effects[code][slot];
            if (fx.Intensity > 0.0f) act.EmitEffect(car, fx.Code, fx.Intensity, fx.Param);
        }
    }
}
