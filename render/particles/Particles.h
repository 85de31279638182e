#pragma once
// The Acid particle system: emitter definitions (AcidEmitterData, the look
// and behaviour of an effect) and placed emitters (AcidEmitter) from chunk
// 0x80035000, the two emitter groups that run them (the world group inside
// the world step, the render group once a rendered frame at 1/60 s), the
// particles they spawn, move and draw, and the pools they live in. Owners
// clone template emitters by a group key to get emitters of their own.
#include "base/bMatrix.h"
#include "base/bRef32.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct bPList;
struct eView;
struct TextureInfo;
struct TexturePack;

// Acid particle chunks: the containers 0x80035000 and 0x80035010 and the record chunks of
// placed emitters (0x35020) and emitter definitions (0x35021).
const uint32_t BCHUNK_ACID_PARTICLES = 0x80035000;
const uint32_t BCHUNK_ACID_PARTICLE_GROUP = 0x80035010;
const uint32_t BCHUNK_ACID_EMITTERS = 0x35020;
const uint32_t BCHUNK_ACID_EMITTER_DATA = 0x35021;
const uint32_t ACID_EMITTERS_VERSION = 6;
const uint32_t ACID_EMITTER_DATA_VERSION = 4;

// The 16-byte header of each record chunk's aligned payload.
struct AcidChunkHeader
{
    uint32_t Unused0;
    uint32_t Loaded;      // 0x35020: set to 1
    uint32_t Version;
    uint32_t NumRecords;
};
static_assert(sizeof(AcidChunkHeader) == 16, "file layout");

// An effect's definition (544 bytes, used in place).
struct AcidEmitterData
{
    bRef32<AcidEmitterData> Next;          // the global data list (written)
    bRef32<AcidEmitterData> Prev;
    uint32_t Key;                          // +8
    uint32_t TextureHash;                  // +12
    uint32_t GroupKey;                     // +16
    bRef32<TextureInfo> Texture;           // +20 (written)
    uint8_t DirectionMode;                 // +24: 0 three random turns, else heading and tilt
    uint8_t Log2Columns;                   // +25
    uint8_t Log2Rows;                      // +26
    uint8_t FramesPerSecond;               // +27
    uint8_t RandomStartFrame;              // +28
    uint8_t RandomSpin;                    // +29
    uint8_t CarriedByWind;                 // +30
    uint8_t QuadShape;                     // +31
    uint8_t BlendList;                     // +32
    uint8_t AlwaysSpawn;                   // +33
    uint8_t Unused34[2];
    float OnTime, OnTimeVariance;          // +36
    float OffTime, OffTimeVariance;        // +44
    float Rate, RateVariance;              // +52
    float Life, LifeVariance;              // +60
    float Speed, SpeedVariance;            // +68
    float RotationRange;                   // +76
    float Spread;                          // +80
    float Inheritance, InheritanceVariance; // +84
    uint32_t DrawClass;                    // +92
    float BoxOffset[3];                    // +96
    float Unused108;
    float BoxSize[3];                      // +112
    float Unused124;
    float ActivationRange;                 // +128
    float Gravity;                         // +132
    float Drag;                            // +136
    float MaxScreenSize;                   // +140
    float KeyTimes[4];                     // +144
    float Keys[4][4];                      // +160
    uint8_t Unused224[32];
    float ColourCurve[4][4];               // +256
    float SizeCurve[4][4];                 // +320
    uint8_t Unused384[160];
};
static_assert(sizeof(AcidEmitterData) == 544, "file layout");
static_assert(offsetof(AcidEmitterData, DirectionMode) == 24 && offsetof(AcidEmitterData, OnTime) == 36 &&
                  offsetof(AcidEmitterData, DrawClass) == 92 && offsetof(AcidEmitterData, BoxSize) == 112 &&
                  offsetof(AcidEmitterData, ActivationRange) == 128 && offsetof(AcidEmitterData, Keys) == 160 &&
                  offsetof(AcidEmitterData, ColourCurve) == 256 && offsetof(AcidEmitterData, SizeCurve) == 320,
              "file layout");

enum
{
    ACID_WAITING = 0,
    ACID_EMITTING = 1,
    ACID_IDLE = 2,
    ACID_OFF = 3,
};

struct AcidActiveGroup;

// A placed emitter (208 bytes; from 0x35020 in place, or a clone from "AcidEmitterSlotPool").
struct AcidEmitter
{
    bRef32<AcidEmitter> Next;              // its group's active or idle list
    bRef32<AcidEmitter> Prev;
    uint32_t NameHash;                     // +8
    uint32_t KeyOrObject;                  // +12: the data key in the file; in clones the attached object's reference
    uint32_t State;                        // +16
    float StateTimer;                      // +20
    float TimeToNext;                      // +24
    bRef32<AcidEmitterData> Data;          // +28
    bRef32<AcidActiveGroup> ActiveGroup;   // +32
    uint32_t RandomState;                  // +36
    uint16_t Suppress;                     // +40
    uint16_t Unused42;
    uint32_t SectionId;                    // +44
    bRef32<float> ColourCurve;             // +48: a 16-float curve of the owner, or null
    uint8_t Unused52[12];
    bMatrix4 Matrix;                       // +64
    float Velocity[3];                     // +128
    char Name[64];                         // +140
    uint32_t Unused204;
};
static_assert(sizeof(AcidEmitter) == 208, "file layout");
static_assert(offsetof(AcidEmitter, State) == 16 && offsetof(AcidEmitter, Data) == 28 &&
                  offsetof(AcidEmitter, RandomState) == 36 && offsetof(AcidEmitter, SectionId) == 44 &&
                  offsetof(AcidEmitter, Matrix) == 64 && offsetof(AcidEmitter, Velocity) == 128 &&
                  offsetof(AcidEmitter, Name) == 140,
              "file layout");

// A live particle (32 bytes, from "AcidParticleSlotPool").
struct AcidParticle
{
    bRef32<AcidParticle> Next;
    bRef32<AcidParticle> Prev;
    int16_t Life;                          // 1/1024 s
    uint16_t Rotation;                     // 16-bit angle; bit 0 the spin direction (1 backwards)
    uint16_t Speed;                        // x 128
    uint8_t Wind;                          // x 255
    uint8_t BlendShape;                    // low 4 bits the blend list bits, high 4 the quad shape
    float Position[3];
    int8_t Direction[3];                   // x 127
    uint8_t Frame;
};
static_assert(sizeof(AcidParticle) == 32, "particle record");

struct AcidParticleList
{
    AcidParticle *First;
    AcidParticle *Last;
};

// The live particles of one emitter for one source object (from "AcidActiveGroupSlotPool").
struct AcidActiveGroup
{
    AcidActiveGroup *Next;
    AcidActiveGroup *Prev;
    AcidEmitterData *Data;
    AcidEmitter *Emitter;
    const void *Source;                    // the object the emitter follows, or null
    AcidParticleList Lists[2];
    int32_t Counts[2];
};

struct AcidEmitterList
{
    AcidEmitter *First;
    AcidEmitter *Last;
};

// An emitter group: the world group or the render group.
struct AcidEmitterGroup
{
    AcidActiveGroup *FirstGroup;
    AcidActiveGroup *LastGroup;
    AcidEmitterList Active;                // states 0 and 1
    AcidEmitterList Idle;
    bVector4 CameraPositions[3];           // views 1, 2 and 0
    uint32_t NumEmitters;
    uint32_t GlobalRandom;                 // seeds its emitters' generators
    int32_t ParticlesDrawn;                // this frame's, reset when view 1 is drawn
    bool FilterBySource;
    const void *FilterSource;

    void AddEmitter(AcidEmitter *emitter);
    void RemoveEmitter(AcidEmitter *emitter);
    // Steps the timers, spawns for the emitting emitters, moves every particle.
    void Update(float dt);
    // Spawns for one emitter; a negative dt makes a burst of -dt seconds' worth whatever its state.
    void UpdateEmitter(AcidEmitter *emitter, float dt, const void *source);
    // Draws the group's particles in one view.
    void Render(eView *view);
    // Particles alive in the group, over both lists of every active group.
    int CountParticles() const;
};

AcidEmitterGroup *AcidGetWorldGroup();
AcidEmitterGroup *AcidGetRenderGroup();
// Empties both groups (every particle and active group back to its pool) and
// starts their generators again; loaded emitters stay loaded.
void AcidResetGroups();

// The generator of the system: s ^= s << 17; s ^= s >> 13; s ^= s << 5; a uniform
// value in [0, x) is (s & 0x7FFFFFFF) x 2^-31 x x.
uint32_t AcidRandomStep(uint32_t *state);
float AcidRandomUniform(uint32_t *state, float x);
// A base with a variance fraction: base - base x f + u x base x f.
float AcidVary(float base, float fraction, float u);

// "AcidActiveGroupSlotPool" (400) and "AcidEmitterSlotPool" (250, the clones).
void InitParticlePools();
// "AcidParticleSlotPool" of 32-byte slots: 1000, or 300 when the query below
// says so (outside the front end in a race of game mode 4). A pool left from an
// earlier call is replaced; the release frees it.
void InitAcidParticlePool();
void ReleaseAcidParticlePool();
// Installed by the game: true when the small particle pool is wanted. Null
// asks for the large one.
extern bool (*AcidParticleSmallPoolQuery)();

// The chunk handlers of the Acid particle data: 0 for a chunk of another id, 1 when taken.
int LoadAcidEmitterChunk(bChunk *chunk);
int UnloadAcidEmitterChunk(bChunk *chunk);
// The loaded definition of a key, null when none.
AcidEmitterData *AcidFindEmitterData(uint32_t key);

// The world group's particle groups, as the world step drives them.
struct AcidActiveGroupList
{
    // Steps the world group (once a frame from the world update, with the simulation step).
    static void Update(float dt);
    // Releases every active group of the world group (world end, snapshot restore).
    static void ReleaseAll();
};

// The emitters of the world emitter group whose data carries the group key.
int AcidCountGroupEmitters(uint32_t groupKey);
// Appends to the list a clone of every world-group emitter whose data carries
// the key (walking the active list from its head), placed at the transform
// and running in the world group; returns how many were placed. A key no
// world emitter carries adds nothing.
int AcidCloneEmitters(uint32_t groupKey, const bMatrix4 &transform, bPList *list);
// Starts every emitter of such a list at a position with a velocity: a
// negative strength is a burst of that many seconds' worth of particles, a
// positive one a normal step of that many seconds. The number started.
int AcidSpawnEmitterList(bPList *list, const bVector3 &position, const bVector3 &velocity, float strength);
// Unlinks and frees every emitter of such a list.
void AcidDeleteEmitterList(bPList *list);
int AcidCountLiveClones();
// Clears the attachment of every emitter of both groups that points at the object.
void AcidDetachEmittersFromObject(const void *object);

// Every loaded definition looks its texture up again by hash when a pack's
// pixel data is bound (bind) or released.
void eRebindEmitterTextures(TexturePack *pack, bool bind);

// The quad shapes' width and height factors (shape 3 and others draw as shape 0).
void AcidQuadShapeFactors(int shape, float *width, float *height);
// A cubic curve (4 rows of 4 floats, a column per channel) at t.
void AcidEvaluateCurve(const float curve[4][4], float t, float out[4]);
