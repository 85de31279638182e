#pragma once
// Collision and scrape sounds. Every contact the physics reports between a
// car and something else gets a list object that decides whether its impact
// plays (a stitched sound of the collision list chosen by contact type,
// material and strength) and runs a looping scrape while the bodies slide.
// At most five impacts play at once; the more important requests (a player's
// car, then nearness to the viewer) displace the less important ones. A list
// object that sounds borrows a collision state, whose object places the
// impact and the scrape for the listener and takes their mix levels.

#include "audio/states/SndRamp.h"
#include "audio/states/SoundStates.h"
#include "audio/stitch/StitchedSound.h"

#include <cstdint>

class Car;
struct SoundEventInstance;
struct SFXCTL_3DObjPos;

enum
{
    SND_COLLISION_MAX_PLAYING = 5,
    SND_COLLISION_QUEUE_LIMIT = 10,
    SND_COLLISION_PLAY_LIST = 64,
    SND_LIST_WORLD = 0,
    SND_LIST_CAR_ON_CAR = 1,
    SND_LIST_SMOKEABLE = 2,
    SND_CONTACT_PLAYER_CAR = 0x1,
    SND_CONTACT_SMOKEABLE = 0x2,
    SND_CONTACT_WALL = 0x4,
    SND_CONTACT_CAR_TO_CAR = 0x8,
    SND_CONTACT_CAR = 0x10,
};

// What the collision sounds read of a contact of the physics each frame.
struct SndContact
{
    float Position[3];
    float Normal[3];
    float ImpactSpeed;
    float SlideSpeed;
    int32_t LastTick;       // world ticks (1/4000 s) of the physics' last touch
    Car *Cars[2];
    uint8_t PlayerCar;
    uint8_t WithWall;
    uint8_t CarToCar;
    const void *SmokeableBody;   // null without one
    int32_t Material;
    uint8_t Splashable;
    uint8_t *Splashed;           // the body's splashed flag, null when it has none
    float ImpactFactor;
};

// Reads a contact; false when it cannot be read. The default reads the
// physics' collisions; tests hand their own.
typedef bool (*SndContactReader)(const void *contact, SndContact *out);
void SetSndContactReader(SndContactReader reader);
bool ReadSndContact(const void *contact, SndContact *out);

struct SndCollisionStats
{
    int32_t Live;
    int32_t MostLive;
    int32_t LiveScrapes;
    int32_t ImpactsPlaying;
    int32_t MostVoices;
    int32_t LargestPlayList;
};
extern SndCollisionStats gSndCollisionStats;

struct SndListObject
{
    virtual ~SndListObject();
    virtual void Init(const void *contact);
    virtual int ScrapeStrength(const SndContact &c);
    virtual int ImpactStrength(const SndContact &c);
    virtual void Spare() {}
    virtual bool ShouldPlay() { return Muted == 0; }
    // The contact slides at least as fast as the scrape record's input start.
    virtual bool IsSliding();
    virtual void Mute() { Muted = 1; }
    virtual void PlayImpact();
    virtual void Update(float dt);
    virtual int ContactType(const SndContact &) { return 0; }
    virtual void CreateScrapeVoice();
    virtual void PostScrapeParams();
    virtual bool ScrapeVoiceAlive() const;
    virtual void ReleaseScrapeVoice();
    virtual bool CreateImpactVoice();
    virtual void PostImpactParams();
    virtual bool ImpactStillPlaying() const;
    virtual void StopImpact();
    virtual int ChooseImpactSample(int, int) { return 0; }

    void Finish();
    void StartScraping();
    // Borrows a collision state when it holds none; false when none is free.
    bool BorrowState();
    int LiveVoices() const;

    SndListObject *LiveNext = nullptr;
    CSTATE_World *State = nullptr;
    uint8_t Muted = 0;
    int32_t Initialised = 0;
    const void *Contact = nullptr;
    float ContactPosition[3] = {};
    float ContactNormal[3] = {};
    int32_t Strength = 0;
    int32_t ScrapeLevel = 0;
    SndRamp Fade = {};
    uint8_t FadeRunning = 0;
    uint8_t Fading = 0;
    const SndRampRange *ImpactRecord = nullptr;
    const SndRampRange *ScrapeRecord = nullptr;
    float ViewerDistance = 0.0f;
    const StitchEntry *ImpactEntry = nullptr;
    StitchedSound *Impact = nullptr;
    StitchParams ImpactParams = {};
    SoundEventInstance *Scrape = nullptr;
    int32_t ScrapeVolume = 0;
    int32_t ScrapePitch = 0;
    int32_t ScrapePan = 0;
    int32_t ScrapeFourth = 0;
    float ImpactPosition[3] = {};
    float ScrapePosition[3] = {};
    Car *TakingPart = nullptr;
    float TakingPartMph = 0.0f;
    int32_t ListKind = SND_LIST_WORLD;
    int32_t Type = 0;
    int32_t Flags = 0;
    int32_t Instance = 0;
    uint8_t PlayerCar = 0;
    uint8_t InvolvesSmokeable = 0;
    uint8_t Playing = 0;
    uint8_t PlayedOnce = 0;
    uint8_t Scraping = 0;
    uint8_t Finished = 0;
    uint8_t ScrapeRequested = 0;
    uint8_t Queued = 0;
};

struct SndListObjectWorld : SndListObject
{
    bool ShouldPlay() override;
    int ContactType(const SndContact &c) override;
    int ImpactStrength(const SndContact &c) override;
    int ChooseImpactSample(int type, int strength) override;
};

struct SndListObjectCarOnCar : SndListObject
{
    void Init(const void *contact) override;
    int ContactType(const SndContact &c) override;
    int ChooseImpactSample(int type, int strength) override;
    Car *CarA = nullptr;
    Car *CarB = nullptr;
};

struct SndListObjectSmokeable : SndListObject
{
    ~SndListObjectSmokeable() override;
    void Init(const void *contact) override;
    bool ShouldPlay() override;
    void PlayImpact() override;
    int ContactType(const SndContact &c) override;
    int ImpactStrength(const SndContact &c) override;
    int ChooseImpactSample(int type, int strength) override;
    const void *Body = nullptr;
    int32_t Material = 0;
    SoundEventInstance *Splashes[3] = {};
};

// The impact sample of a smokeable's material for type 7 (type 8 adds 6).
int SndSmokeableSampleBase(int material);
// The strength bucket (0..19) and its weight.
int SndStrengthBucket(int strength);
float SndBucketWeight(int bucket);

struct SndCollisionManager
{
    SndCollisionManager();
    virtual ~SndCollisionManager();
    virtual void Spare() {}
    // Deletes every live list object and zeroes the statistics.
    virtual void Clear();
    virtual void Update(float dt);

    void AddContact(const void *contact);
    void UpdateContact(const void *contact);
    void RemoveContact(const void *contact);
    int PollContact(const void *contact);

    SndListObject *FindLive(const void *contact) const;
    bool InPlayList(const SndListObject *o) const;
    void Budget();
    void Unlink(SndListObject *o);

    SndListObject *PlayList[SND_COLLISION_PLAY_LIST] = {};
    int32_t PlayListSize = 0;
    SndListObject *Live = nullptr;
    uint8_t Running = 1;
    // The last impact played: its normal and position.
    float PreviousNormal[3] = {};
    float PreviousPosition[3] = {};
    uint8_t HasPrevious = 0;
};

// The manager of the race (null outside one).
SndCollisionManager *GetSndCollisionManager();
// Made at race load in the audio pool, deleted at unload.
void CreateSndCollisionManager();
void DestroySndCollisionManager();

// The collision state's object: places the impact and the scrape and takes
// their mix levels; raises the manager's impact events for the audio manager.
struct SFXObj_Collision : SFXObj
{
    const SndClassRecord *GetClassRecord() const override;
    int GetRequiredController(int i) const override { return i == 0 ? 0 : (i == 1 ? 1 : -1); }
    void Init() override;
    void OnEmitterAttached() override;
    void Update(float dt) override;
    void UpdateParams() override;
    void PostUpdate() override;

    SndListObject *ListObject() const;

    uint8_t NewEmitter = 0;
    float ImpactPosition[3] = {};
    float ScrapePosition[3] = {};
    uint8_t CarEvent = 0;
    uint8_t WallEvent = 0;
    uint8_t SmokeableEvent = 0;
    int32_t CarLevel = 0;
    int32_t WallLevel = 0;
    int32_t SmokeableLevel = 0;
    int32_t Level = 0;
};

// The effects level of the audio options (options × master, 0..32767).
int SndEffectsLevel();
