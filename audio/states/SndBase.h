#pragma once
// The common base of the sound objects (which play sound) and the sound
// controllers (which turn game state into numbers), both hung under a sound
// state. Objects and controllers are made by class index from the class
// registry (SndClassRegistry.h), ask for the controllers they need and are
// driven by their state in a fixed order every frame.

#include <cstdint>

struct SndClassRecord;
struct CSTATE_Base;

enum
{
    SND_OUTPUT_VALUES = 16,
    SND_MIX_OUTPUTS = 16,
    SND_MAX_ATTACHED = 16,
};

struct SndBase
{
    virtual ~SndBase() {}
    virtual const SndClassRecord *GetClassRecord() const = 0;
    const char *GetClassName() const;
    // The class index of the i-th controller this one needs, -1 when no more.
    virtual int GetRequiredController(int) const { return -1; }
    // Stores a controller under its class index; one of a class index this
    // class does not take is refused with a debug message.
    virtual void Attach(SndBase *controller);
    virtual void SetOwner(CSTATE_Base *state) { Owner = state; }

    // The class index of this object's or controller's class.
    int ClassIndex() const;

    int32_t Outputs[SND_OUTPUT_VALUES] = {};
    CSTATE_Base *Owner = nullptr;
    uint16_t Status = 0;
    uint32_t InstanceId = 0;
    SndBase *Next = nullptr;
    int32_t SharedBanks = 1;
    // The controllers attached, by class index (not owned).
    SndBase *Attached[SND_MAX_ATTACHED] = {};
};

// A sound controller.
struct SFXCTL : SndBase
{
    // Per-frame computation: while running, the run time grows by dt.
    virtual void Update(float dt);
    virtual void PostUpdate() {}
    // Stores the owner, and as car state when the owner is a car state (kinds 1..3).
    void SetOwner(CSTATE_Base *state) override;
    // Sets the running flag and resets the class's filters.
    virtual void Init() { Running = 1; }

    uint8_t Running = 0;
    float RunTime = 0.0f;
    float LastDt = 0.0f;
    int32_t Variant = 0;
    CSTATE_Base *CarState = nullptr;
};

// A sound object.
struct SFXObj : SndBase
{
    // Appends the sound banks the object needs to the bank list being built.
    virtual void AddBanks() {}
    virtual void Init() {}
    virtual void Reset() {}
    virtual void Update(float) {}
    virtual void UpdateParams() {}
    virtual void OnEmitterAttached() {}
    virtual void OnEmitterDetached() {}
    virtual void PostUpdate() {}
    // Gain of mix output i: the low 15 bits of its word, 0 when not connected.
    virtual int GetMixVolume(int i) const;
    // The pan word (high 16 bits) of mix output i, 0 when not connected.
    virtual int GetMixPan(int i) const;
    // Car objects: 0 while the race coordinator is in state 3 or 7, else the
    // value clamped to 0..32767; other objects clamp only.
    virtual int ClampOutput(int *value) const;

    // Output words of the mixer's master channels, null until connected.
    const uint32_t *MixOutputs[SND_MIX_OUTPUTS] = {};
    // The level the mixer's master channel starts from (0 for a 3D-placed one).
    int32_t MixBase = 0;
};

// The shared prefix of the car sound objects: the car state that owns them.
struct CARSFX_Base : SFXObj
{
    void SetOwner(CSTATE_Base *state) override;
    int ClampOutput(int *value) const override;

    CSTATE_Base *CarState = nullptr;
    uint8_t OwnerSet = 0;
};

// The race coordinator's state as the car objects read it (-1 without a race).
int SndRaceCoordinatorState();
