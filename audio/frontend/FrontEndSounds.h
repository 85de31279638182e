#pragma once
// The two front-end sound states: FE_FrontEnd turns the front end's sound ids
// into instances of "PlayFrontEndSample" and "PlayFrontEndSample_loop" (and
// holds the shops' nitrous purge), FE_Common those of the common ids into
// "PlayCommonSample" and plays stitched sounds of the collision list. Both
// take their levels from the interface sound object (SFXObj_FEHUD) and play
// nothing before it has started.

#include "audio/stitch/StitchedSound.h"

#include <cstdint>

struct SFXObj_FEHUD;
struct SoundEventInstance;

// A sound record of a front-end state.
struct FESoundRecord
{
    int32_t Unused;
    int32_t Sample;
    int32_t Volume;
    int32_t Pitch;
    int32_t Fourth;
};

enum
{
    FE_FRONTEND_RECORDS = 22,
    FE_COMMON_RECORDS = 7,
    FE_LOOP_SAMPLE = 50,
    FE_LOOP_RELEASE_MS = 100,
    FE_PITCH_AVERAGE = 5,
};

// The front end's target of the looping sample's pitch (0..1; 1 at start).
extern float gFrontEndLoopTarget;

struct FE_Base
{
    virtual ~FE_Base() {}
    virtual void Initialise() {}
    // Plays a sound record: -1 without audio, volume source or record (and
    // after a play), 0 while the source is inactive.
    virtual int PlayRecord(const FESoundRecord *record) = 0;
    virtual int PlayById(int id) = 0;
    virtual void StopById(int) {}
    virtual void Update() = 0;
    virtual const FESoundRecord *RecordAt(int index) const = 0;

    SFXObj_FEHUD *VolumeSource = nullptr;
    SoundEventInstance *Creating = nullptr;

  protected:
    bool SourceActive() const;
    int SourceVolume(int channel) const;
    int PlaySample(int nameId, const FESoundRecord *record, int channel);
};

struct FE_FrontEnd : FE_Base
{
    ~FE_FrontEnd() override;
    int PlayRecord(const FESoundRecord *record) override;
    int PlayById(int id) override;
    void StopById(int id) override;
    void Update() override;
    const FESoundRecord *RecordAt(int index) const override;
    // The shops' nitrous purge: a fresh "FX_PURGE" instance, and its end.
    void StartPurge();
    void StopPurge();

    SoundEventInstance *Purge = nullptr;
    SoundEventInstance *Loop = nullptr;
    int32_t LoopState = -1;       // -1 playing, 0 releasing
    float ReleaseStartMs = 0.0f;
    float PitchHistory[FE_PITCH_AVERAGE] = {};
    int32_t PitchCount = 0;
};

struct FE_Common : FE_Base
{
    ~FE_Common() override;
    int PlayRecord(const FESoundRecord *record) override;
    int PlayById(int id) override;
    void Update() override;
    const FESoundRecord *RecordAt(int index) const override;
    // Plays stitched sound n of the collision list in a free slot (ignored
    // while both slots play).
    void PlayStitchedSound(int n);

    StitchedSound *Stitched[2] = {};
};

// The looping sample's pitch for an average of the target (0..1 to 3000..3500).
int FrontEndLoopPitch(float average);
