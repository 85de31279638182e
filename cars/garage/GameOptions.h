#pragma once
// The profile's options record: the options page last chosen, the view and map choices, the
// audio options and the two players' option records. The option rows edit it in place; it is
// saved with the profile as it lies in memory (little-endian), so its layout is fixed.
#include <cstddef>
#include <cstdint>

enum
{
    OPTIONS_PAGE_AUDIO = 0,
    OPTIONS_PAGE_DISPLAY = 1,
    OPTIONS_PAGE_GAMEPLAY = 2,
    OPTIONS_PAGE_PLAYER = 3,
    OPTIONS_PAGE_CONTROLLER = 4,
    OPTIONS_PAGE_MUSIC_PLAYER = 5,
    OPTIONS_PAGE_TRAILERS = 6,
    OPTIONS_PAGE_ONLINE = 7,
    OPTIONS_PAGE_CREDITS = 8,
    OPTIONS_JUMP_CAMS_ON = 127,         // the jump cameras' stored value when on (a float)
    OPTIONS_MINIMAP_OFF = 0,
    OPTIONS_MINIMAP_LAST = 2,
    PLAYER_OPTION_FLAGS = 7,
    PLAYER_OPTION_DRIVE_CAMERA_LAST = 3,
    PLAYER_OPTION_SPLIT_TIME_OFF = 4,   // split-time modes 0..3 show a split; 4 none
};

// The audio options: seven volumes 0..1, three further levels, the audio mode (0 or 1).
struct GameAudioOptions
{
    float MasterVol;
    float SpeechVol;
    float FEMusicVol;
    float IGMusicVol;
    float SFXMasterVol;
    float EngineVol;
    float TireVol;
    float Further[3];
    int32_t AudioMode;
};
static_assert(sizeof(GameAudioOptions) == 44, "eleven words");
static_assert(offsetof(GameAudioOptions, TireVol) == 24 && offsetof(GameAudioOptions, AudioMode) == 40,
              "volumes, further levels, audio mode");

// One player's options (40 bytes): seven on/off choices, the drive camera, the split-time mode,
// transmission (0 automatic, 1 manual), the handling aid and the force-feedback settings.
struct PlayerOptions
{
    uint8_t Gauges;
    uint8_t Position;
    uint8_t LapInfo;
    uint8_t Score;
    uint8_t Vibration;
    uint8_t Leaderboard;
    uint8_t TransmissionPrompt;
    uint8_t Byte7;
    int32_t ConfigIndex;                // the chosen controller configuration
    uint8_t Byte12[4];
    int32_t DriveCamera;                // 0..3
    uint8_t SplitTimeMode;              // 0..4
    uint8_t Transmission;
    uint8_t HandlingAid;
    uint8_t Bytes23[5];
    float WheelRange;                   // 0.1..1.0
    float ForceStrength;                // 2.0 strongest .. 20.0 weakest
    float OverallForceStrength;         // 0..1

    // The flag of a choice 0..6 in the order above.
    uint8_t &Flag(int n) { return (&Gauges)[n]; }
    void SetDefaults();
};
static_assert(sizeof(PlayerOptions) == 40, "two player-option records fill their 80 saved bytes");
static_assert(offsetof(PlayerOptions, DriveCamera) == 16 && offsetof(PlayerOptions, SplitTimeMode) == 20 &&
                  offsetof(PlayerOptions, Transmission) == 21 && offsetof(PlayerOptions, HandlingAid) == 22 &&
                  offsetof(PlayerOptions, WheelRange) == 28 && offsetof(PlayerOptions, OverallForceStrength) == 36,
              "player option offsets");

struct GameOptions
{
    int32_t OptionsPage;                // 0..8
    uint8_t RearViewMirror;             // 0/1
    uint8_t SpeedoUnits;                // 0 imperial, 1 metric
    uint8_t RacingMiniMap;              // 0 off, 1 fixed, 2 rotating
    uint8_t ExploringMiniMap;
    float JumpCams;                     // 0.0 or 127.0
    GameAudioOptions Audio;
    PlayerOptions Players[2];

    // A new profile's options; the units are imperial only for language 0.
    void SetDefaults(int language);
};

enum
{
    GAME_OPTIONS_HEAD_SIZE = (int)offsetof(GameOptions, Players), // saved apart from the player records
};
static_assert(GAME_OPTIONS_HEAD_SIZE == 56 && sizeof(GameOptions) == 136, "options record");
static_assert(offsetof(GameOptions, JumpCams) == 8 && offsetof(GameOptions, Audio) == 12, "options offsets");
