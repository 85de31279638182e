#pragma once
// The dynamic mixer: once per audio frame it turns the game's state (engine
// load, distances and angles of 3D sources, triggered events, category
// levels) into the gain and pan word of every sound object's mix outputs. Its
// graph comes from a mix map (MixMapFile.h), one template per kind of sound
// state, instantiated once per live state of that kind:
// data processors shape raw inputs through curves, mix controls turn them into
// level offsets, 3D controls attenuate by distance and direction, event
// controls run envelopes, sub channels sum levels into groups, and master
// channels write the final linear gains that the objects read.
//
// What the mixer reads (its input side):
// - sound-object and controller output values (SndBase::Outputs), found by
//   handle through a MixObjectSource (the audio manager's states in the game);
//   the master volume controller's category levels feed the maps' sub
//   channels this way, and 3D controls read a positional controller's values
//   0 (distance to the car), 1 (distance to the camera), 2 (pan to the car's
//   heading) and 3 (pan to the camera's facing);
// - the first listener's environment number (the listener mode, Listener.h);
// - its own mute flag.
// What it writes besides the objects' mix outputs: a bound positional
// controller's output values 14 (audible range: the largest far distance of
// its 3D record) and 15 (the record's source-selection byte).

#include "audio/mix/MixMapFile.h"

#include <cstdint>

struct SndBase;
struct SlotPool;

enum
{
    MIX_POSITION_CAR_DISTANCE = 0,
    MIX_POSITION_CAMERA_DISTANCE = 1,
    MIX_POSITION_CAR_PAN = 2,
    MIX_POSITION_CAMERA_PAN = 3,
    MIX_POSITION_AUDIBLE_RANGE = 14,
    MIX_POSITION_SOURCE_SELECTION = 15,
    MIX_MASTER_OUTPUTS = 16,
    MIX_MAP_FILES = 4,
};

// Where the mixer finds the live states, objects and controllers.
struct MixObjectSource
{
    // Live states of a state-manager kind 0..8.
    int (*InstanceCount)(int type);
    // A sound object (handles 0x40000000..0x5FFFFFFF) or controller
    // (0x60000000..) by handle: kind bits 16..23, state bits 11..15, class
    // index bits 4..10. Null when there is none.
    SndBase *(*FindObject)(uint32_t handle);
    SndBase *(*FindController)(uint32_t handle);
};
// The audio manager's states.
extern const MixObjectSource kMixAudioManagerSource;

// The mix map files by index: 0 front end and ordinary races, 1 drift, 2 drag, 3 the special race kind.
extern const char *const kMixMapFiles[MIX_MAP_FILES];
// The map of a race: drag first, then the special kind, then drift, else 0.
int MixMapIndexForRace(bool drag, bool special, bool drift);

struct QRVMixDataProc
{
    uint32_t Config = 0;
    int32_t Shape = 0;
    const int32_t *Input = nullptr;
    int32_t Linear = 0;
    int32_t Level = 0;
    void Update();
};

struct QRVMixCtl
{
    QRVMixDataProc *Proc = nullptr;
    bool OwnsProc = false;
    uint32_t RecordId = 0;
    uint32_t InputId = 0;
    // The processor's input (first) and the multiplier (second: a 3D level
    // when the input id names a 3D control, else unity).
    const int32_t *Input = nullptr;
    const int32_t *Gain = nullptr;
    bool GainIsLevel = false;
    int32_t Depth = 0;
    int32_t Offset = 0;
    int32_t Level = 0;
    void Init(uint32_t id, uint32_t levelWord, uint32_t inputId);
    void Update();
};

struct QRV3DMixCtl
{
    uint32_t Header = 0;
    int32_t FirstRecord = -1;      // byte offset of its first quadrant record
    int32_t RecordCount = 0;
    Mix3DQuadrantRecord Record{};  // the selected record
    SndBase *Positional = nullptr;
    int32_t LastMode = -1;
    int32_t Angle = 0;
    int32_t Distance = -1;
    int32_t Level = 0;
    // Largest far distance of the selected record's corners.
    int32_t AudibleRange() const;
    void Select(const uint8_t *data, int index);
    void Feed() const;
    void Update(const uint8_t *data, int listenerMode);
};

struct QRVEvtMixCtl
{
    MixEvtRecord Record{};
    float TimeMs = 0.0f;
    float ReleaseStartMs = 0.0f;
    bool ReleaseStarted = false;
    int32_t Depth = 0;
    const int32_t *Trigger = nullptr;
    const int32_t *Input = nullptr;
    int32_t Value = 0x7FFF;
    bool Hold = false;
    int32_t HoldLevel = 0;
    int32_t Level = 0;
    void Init(const MixEvtRecord &record);
    void Update(float dt);
};

struct SubChannel
{
    uint32_t Id = 0;
    int32_t InputIdsOffset = -1;   // byte offset of its input ids in the map
    int32_t InputIdCount = 0;
    int32_t InputCount = 0;
    int32_t InputCapacity = 0;
    const int32_t **Inputs = nullptr;
    int32_t Count3D = 0;
    int32_t Capacity3D = 0;
    QRV3DMixCtl **Connections3D = nullptr;
    int32_t BaseLevel = 0;
    int32_t Upper = 0;
    int32_t Lower = 0;
    int32_t Level = 0;
    void Update(bool mute);
};

struct MasterChannel : SubChannel
{
    uint32_t OutputId = 0;
    int32_t ConnectionOffset = -1; // byte offset of its output map in the connection list
    bool HasOutputs = false;
    uint32_t Outputs[MIX_MASTER_OUTPUTS] = {};
    void WriteOutputs(const uint8_t *data);
};

// One instantiated template: the channel set of one state of a kind.
struct MixMapProc
{
    int32_t Type = 0;
    int32_t Instance = 0;
    uint32_t SetNumber = 0;
    MixMapProc *Parent = nullptr;
    const MixTemplateInfo *Template = nullptr;
    QRVMixCtl **Ctls = nullptr;
    int32_t CtlCount = 0;
    QRVMixDataProc **Procs = nullptr;
    int32_t ProcCount = 0;
    QRV3DMixCtl **Ctl3D = nullptr;
    int32_t Count3D = 0;
    QRVEvtMixCtl **Evts = nullptr;
    int32_t EvtCount = 0;
    SubChannel **Subs = nullptr;
    int32_t SubCount = 0;
    MasterChannel **Masters = nullptr;
    int32_t MasterCount = 0;
};

struct DynMixMap
{
    ~DynMixMap();
    // Instantiates every template once per live state of its kind from a
    // checked image (kept by the caller until the map is gone) and binds it.
    // False, with the reason in why, when the audio pool cannot hold it.
    bool Build(const uint8_t *data, size_t size, const MixMapInfo &info, const MixObjectSource &source, char *why,
               size_t whySize);
    // Resolves every control input and connects every channel; again after
    // the states were rebuilt.
    void Bind();
    // Disconnects the objects' mix outputs from the masters (the objects
    // still alive are found again by handle).
    void Unbind();
    // The per-frame processing of every channel set.
    void Update(float dt);
    void Destroy();

    MixMapProc *SetOf(int type, int instance) const;

    const uint8_t *Data = nullptr;
    size_t Size = 0;
    MixMapInfo Info;
    MixObjectSource Source{};
    int32_t InstanceCounts[MIX_MAP_TYPES] = {};
    MixMapProc **Sets[MIX_MAP_TYPES] = {};  // the sets of a type, by instance
    uint8_t Mute = 0;
    // Masters whose sound object was not found at the last Bind.
    int32_t MissingObjects = 0;
    // The listener mode the 3D controls follow (the first listener's environment).
    int32_t ListenerMode = 0;
    SlotPool *Pools[7] = {};
    void *Arrays = nullptr;
    int32_t ArraySlots = 0;
    int32_t ArrayUsed = 0;
};

struct DynMixer
{
    ~DynMixer();
    // Unloads the current map, then queues the read of map index; the map is
    // built when the read completes. False, with the reason, when it cannot start.
    bool LoadMap(int index);
    // Builds a map from an image at once (the read's completion does the same).
    bool LoadMapImage(const void *bytes, int size, const char *name);
    // Returns every object to its pool and frees the map and its file buffer.
    void Unload();
    // At race begin: the map of the race's kind.
    void SelectRaceMap();
    void Update(float dt);

    // Builds the map of the image in Buffer; on refusal nothing is left.
    bool TakeMap(const char *name);
    bool Refuse(const char *name, const char *why);

    DynMixMap *Map = nullptr;
    uint8_t *Buffer = nullptr;
    int32_t BufferSize = 0;
    uint8_t Loading = 0;
    // Reads in flight, oldest first; a read whose map was unloaded meanwhile
    // only frees its buffer when it completes.
    struct Read
    {
        uint8_t *Buffer;
        int32_t Size;
        int32_t Index;
        uint8_t Orphaned;
    };
    Read Reads[4] = {};
    int32_t ReadCount = 0;
    MixObjectSource Source = kMixAudioManagerSource;
    uint8_t Mute = 0;
    // Why the last map was refused ("" when it loaded).
    char Why[MIX_MAP_WHY_SIZE] = {};
};

// The game's mixer (made in the audio pool on first use) and the audio
// manager's calls into it.
DynMixer *GetDynMixer();
void DynMixerSelectRaceMap();
void DynMixerUnload();
void DynMixerUpdate(float dt);
void DynMixerDestroy();
// Trace lines of the mixer go to the debug channel while this is set.
extern uint8_t gDynMixTrace;
