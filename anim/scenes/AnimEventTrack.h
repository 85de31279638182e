#pragma once
// Event tracks: time-sorted lists of up to 100 timed events a scene (or a world-animation
// instance) plays beside its animation. A track is read from a text script of "EVENT:" commands
// (time in frames of 1/30 s, event name, arguments); sequences expand into several events. The
// events drive the scene's cars (effects, hydraulics, brake lock, burnout, torque, audio), flash
// the screen and send messages to the world animations.
#include <cstdint>

struct TextScript;
struct WorldAnimInstance;

const int EVENT_TRACK_MAX_EVENTS = 100;
const int EVENT_TRACK_CAR_SLOTS = 8;
const float ANIM_EVENT_FRAMES_PER_SECOND = 30.0f;
const int EVENT_TRACK_EFFECT_FIRST = 10; // continuous car effects 10..13
const int EVENT_TRACK_EFFECT_CODES = 4;

enum AnimEventKind
{
    ANIM_EVENT_CAR_TRIGGER_EFFECT = 1,
    ANIM_EVENT_CAR_HYDRAULIC_BOUNCE = 2,
    ANIM_EVENT_CAR_HYDRAULIC_EXTEND = 3,
    ANIM_EVENT_CAR_BRAKE_LOCK = 4,
    ANIM_EVENT_CAR_BURNOUT_ADDITIVE = 5,
    ANIM_EVENT_CAR_ENGINE_TORQUE = 6,
    ANIM_EVENT_SEQ_CAR_NITRO = 7,
    ANIM_EVENT_SEQ_CAR_BURNOUT = 8,
    ANIM_EVENT_SEQ_CAR_TORQUE = 9,
    ANIM_EVENT_SCREEN_FLASH = 10,
    ANIM_EVENT_WORLD_ANIM_EVENT = 11,
    ANIM_EVENT_WORLD_MESSAGE = 12,
    ANIM_EVENT_CAR_AUDIO_PATTERN = 13,
    ANIM_EVENT_CAR_AUDIO_REV = 14,
};

struct AnimEvent
{
    int32_t Kind;
    float Time; // frames
    int32_t A, B, C;
    float Value1, Value2;
};

// One car slot's continuous effect of one code.
struct EventTrackCarEffect
{
    int32_t Code;
    float Intensity;
    int32_t Param;
};

// What a played event does to the cars and the screen, for the scene that plays the track.
// The track's owner installs it; every entry may be null (the event then does nothing).
struct EventTrackActions
{
    // The car of a scene car slot 0..7, or null.
    void *(*GetSlotCar)(int slot);
    void (*EmitEffect)(void *car, int code, float intensity, int param);
    void (*SetHydraulic)(void *car, bool extend, int wheel, float value);
    void (*SetBrakeLock)(void *car, float value);
    void (*SetBurnout)(void *car, float value);
    void (*SetTorque)(void *car, float value1, float value2);
    void (*SendAudio)(void *car, int command, int a, int b);
    void (*ScreenFlash)();
    void (*SendWorldMessage)(uint32_t message, uint32_t target, float value1, float value2);
};

extern EventTrackActions gEventTrackActions;
// Puts every action back to null.
void ResetEventTrackActions();

struct CAnimEventTrack
{
    float TrackTime; // seconds
    int32_t NextEvent;
    int32_t Count;
    AnimEvent Events[EVENT_TRACK_MAX_EVENTS];
    WorldAnimInstance *Owner;
    EventTrackCarEffect Effects[EVENT_TRACK_EFFECT_CODES][EVENT_TRACK_CAR_SLOTS];
    int32_t Refused; // events that did not fit

    CAnimEventTrack();
    virtual ~CAnimEventTrack() = default;

    // "NIS\Scene_<name>_EvtTrk.txt": true when the file existed (the track is then read).
    bool LoadSceneEventTrack(const char *sceneName);
    // "WORLDANIMS\<file>" of the key in the world animations' event-track name table.
    bool LoadWorldEventTrack(uint32_t trackKey, WorldAnimInstance *instance);
    // Reads every "EVENT:" of an open script and sorts the track (equal times keep file order).
    void ReadScript(TextScript *script);
    // Reads one event at the cursor (after "EVENT:"); a sequence adds its own events.
    virtual void ParseEvent(TextScript *script);
    void Restart();
    void UpdateEventTrack(float dt);

    void Clear();
    void Sort();
    // Stores an event; false (with a message) when the track is full.
    bool Add(const AnimEvent &event);
    void Play(const AnimEvent &event);
};

// The name tables of the files: effect codes 10..13, wheels 0..3, messages 1..2 (-1 unknown).
int EventTrackEffectCode(const char *name);
int EventTrackWheel(const char *name);
int EventTrackMessage(const char *name);
