#pragma once
// The audible engine of a car. CARSFX_PlayerEngine plays the player's one or
// two engine recordings through grain players whose voices it steers
// directly, beside an instance of the registry class "CAR" that the engine
// module drives from the same numbers; CARSFX_AIEngine has only the "CAR"
// instance, fed from the alternate engine bank. The objects do not start their
// sounds themselves: Init pushes them onto the engine object table, and the
// player-car manager starts the one on top once a frame.

#include "audio/engine/GinData.h"
#include "audio/engine/GinPlayer.h"
#include "audio/states/SndBase.h"
#include "medialib/sound/Csis.h"

#include <cstdint>

struct ZJXCar;
struct SFXCTL_Engine;
struct SFXCTL_HybridMotor;
struct SFXCTL_3DObjPos;

enum
{
    // The words of the "CAR" parameter block.
    CAR_ENGINE_WORDS = 26,
    // One entry per engine object a race can have: two players, eight opponents.
    ENGINE_OBJECT_TABLE_SIZE = 10,
    ENGINE_LAYERS = 2,
};

// The player's engine plays its racing bank, not its alternate one (every
// game mode but 4).
bool PlayerPlaysRacingBank();

// Attenuation of a level v: v - 32767, 0 from 32768 on, -32767 below 0.
int32_t SndAttenuation(int32_t v);

// An instance of a registry class of the engine sounds ("CAR", "CAR_Sputter")
// and its parameter block of up to 26 words.
struct EngineCarInstance
{
    CsisInstance *Instance = nullptr;
    int32_t Words[CAR_ENGINE_WORDS] = {};
    // A "CAR" instance: word 0 the engine id, word 12 as given, the rest 0.
    bool Create(int32_t engineId, int32_t word12);
    // An instance of a named class (CsisNames.h) from the words as they are;
    // a class not resolved is looked up again and made once more.
    bool CreateNamed(int nameId);
    void Post();
    void Release();
    int32_t RefCount() const;
};

struct EngineLayer
{
    GinData *Data = nullptr;
    GinPlayer *Player = nullptr;
    void *PlayerMemory = nullptr;
    float TopSpeed = 0.0f;
    float BottomSpeed = 0.0f;
    int32_t Voice = -1;
    uint8_t Loaded = 0;
    int32_t FileSize = 0;
};

struct CARSFX_EngineBase : CARSFX_Base
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    void Init() override;
    void UpdateParams() override { UpdateEngine(); }
    virtual void StartEngine() = 0;
    virtual void UpdateEngine() = 0;
    ZJXCar *CarSound() const;
    SFXCTL_Engine *EngineCtl() const { return (SFXCTL_Engine *)Attached[5]; }
    SFXCTL_3DObjPos *Position() const { return (SFXCTL_3DObjPos *)Attached[8]; }

    const SndClassRecord *Record = nullptr;
    EngineCarInstance Car;
    uint8_t Active = 0;
};

struct CARSFX_PlayerEngine : CARSFX_EngineBase
{
    CARSFX_PlayerEngine();
    ~CARSFX_PlayerEngine() override;
    int GetRequiredController(int i) const override;
    void AddBanks() override;
    void StartEngine() override;
    void UpdateEngine() override;
    int LayerCount() const;
    SFXCTL_HybridMotor *Hybrid() const { return (SFXCTL_HybridMotor *)Attached[6]; }
    // The car index of the audio manager's engine-file slots (0 or 1).
    int CarIndex() const;

    EngineLayer Layers[ENGINE_LAYERS];
    float ReportedSpeed = 0.0f;
    float PitchScale = 1.0f;
    int16_t LastVolumes[ENGINE_LAYERS] = {};
    // The last voice pitch given (4096 = unity).
    int32_t LastPitch = 4096;
    float LastTarget = 0.0f;
};

struct CARSFX_AIEngine : CARSFX_EngineBase
{
    CARSFX_AIEngine();
    int GetRequiredController(int i) const override;
    void AddBanks() override;
    void StartEngine() override;
    void UpdateEngine() override;

    int32_t SpeedOffset = 0;
};

// While set, every player's engine object prints the engine speed it plays on
// each update: "ENGINE <player>: <audio clock ms> <speed>".
extern uint8_t gSndEngineTrace;

// The engine object table: objects pushed by Init, started by the manager.
void ClearEngineObjectTable();
// False (nothing written) once the table is full.
bool PushEngineObject(CARSFX_EngineBase *object);
int EngineObjectCount();
// The player-car manager's frame step: the object on top is started while it
// has no "CAR" instance and popped once the instance's count is 3 or less.
void ServiceEngineObjectTable();
// Resets the opponents' offset cycle (program start).
void ResetAIEngineOffsets();
