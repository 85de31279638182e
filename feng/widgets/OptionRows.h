#pragma once
// The rows of the option pages and of the pause options: one class per setting. A row reads its
// setting each time it is drawn, changes it on left, right (and accept where noted) and applies
// the change where the setting has a live consumer: the audio manager for volumes, the race's
// units, the replay's option recorder and the live players during a race, and the device reset
// flag of the render options. Settings live in the profile's options record (player 1's
// profile), in the profile database's online and difficulty fields, and in the render options.
#include "feng/screens/FEDialogs.h"
#include "feng/widgets/FEWidget.h"

#include <cstdint>

struct GameOptions;
struct PlayerOptions;
class UIWidgetMenu;

enum : uint32_t
{
    FE_LABEL_ON = 0x0000063Cu,
    FE_LABEL_OFF = 0x0000CCFAu,
    FE_MESSAGE_RESTORE_RENDER_DEFAULTS = 0xD05FC3A3u, // YES of the render defaults dialog
    FE_MESSAGE_KEEP_RENDER_OPTIONS = 0x34DC1BCFu,     // its NO
    FE_OPTIONS_ROOT_OBJECT = 0x47FF4E7Cu,
    FE_OPTIONS_TWO_LINE_BACKING = 0x4335C04Eu,
    FE_RENDER_DEFAULTS_TEXT = 0x2BBCCA6Bu,
    FE_VSYNC_OFF_LABEL = 0x88576CFFu,
};

// Option-change kinds of the replay's recorder.
enum
{
    OPTION_EVENT_FORCED_RESULT = 0,
    OPTION_EVENT_TRANSMISSION = 1,
    OPTION_EVENT_HANDLING = 2,
    OPTION_EVENT_JUMP_CAMS = 3,
};

// The player whose record the player and wheel pages edit (0 or 1); the options main menu sets it.
extern int gOptionsPlayer;

// The options record the rows edit: player 1's profile's.
GameOptions &GetOptionsRecord();
// A player's options record (0 or 1; any other index gives player 1's).
PlayerOptions &GetPlayerOptionsRecord(int player);
// The player who paused the race (by the race players' ports): player 2 when the pause came from
// player 2's port and that port is not player 1's, else player 1.
int GetPausingPlayer();
// Hands the profile's units choice to the race's units (metric only for 1).
void ApplyUnitsOption();
// Hands the profile's audio options to the audio manager (the levels and the audio mode; the
// jukebox's playback mode beside them stays), with the run's levels, when set, over them.
void ApplyAudioOptionsRecord();

// What a selector row does beyond the plain pattern.
enum : uint8_t
{
    OPTION_ROW_ACCEPT = 1,      // accept acts as right
    OPTION_ROW_NO_BLINK = 2,
    OPTION_ROW_NO_WRAP = 4,     // a cycle stops at its ends
    OPTION_ROW_KEEP_ODD = 8,    // a toggle holding neither 0 nor 1 keeps it
    OPTION_ROW_TOGGLE = 16,     // flips 0 and 1 (else cycles 0..last)
};

// A selector row over a whole-number setting, with one value label per value.
class FEOptionSelectorRow : public FESelectorWidget
{
  public:
    FEOptionSelectorRow(uint32_t label, const uint32_t *valueLabels, int last, uint8_t flags, bool enabled);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;
    virtual int Get() const = 0;
    virtual void Set(int value) = 0;
    // The highest value of a cycle.
    virtual int Last() const { return LastValue; }
    // The live consumer's update after a change.
    virtual void Apply() {}

    uint32_t RowLabel;
    const uint32_t *ValueLabels;
    int LastValue;
    uint8_t Flags;
};

// A profile byte, found anew at each use (the player of a player row may change).
class FEOptionByteRow : public FEOptionSelectorRow
{
  public:
    using FEOptionSelectorRow::FEOptionSelectorRow;
    int Get() const override { return *Byte(); }
    void Set(int value) override { *Byte() = (uint8_t)value; }
    virtual uint8_t *Byte() const = 0;
};

// The player a player row edits: the options player, or for the pause rows the pausing player.
class FEPlayerOptionRow : public FEOptionByteRow
{
  public:
    FEPlayerOptionRow(uint32_t label, const uint32_t *valueLabels, int last, uint8_t flags, bool enabled)
        : FEOptionByteRow(label, valueLabels, last, flags, enabled)
    {
    }
    int PlayerIndex() const;
    PlayerOptions &Record() const;

    bool Paused = false;
};

// One of the seven on/off choices of a player.
class FEPlayerFlagRow : public FEPlayerOptionRow
{
  public:
    FEPlayerFlagRow(int flag, uint32_t label, bool enabled);
    uint8_t *Byte() const override;

    int FlagIndex;
};

#define FE_GAME_BYTE_ROW(Name)                                                                                         \
    class Name : public FEOptionByteRow                                                                                \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit Name(bool enabled = true);                                                                            \
        uint8_t *Byte() const override;                                                                                \
    }

FE_GAME_BYTE_ROW(GORearview);
FE_GAME_BYTE_ROW(GOExploringMiniMap);
FE_GAME_BYTE_ROW(OOShowPlayers);
FE_GAME_BYTE_ROW(OOBadConnectionWarning);

// Metric or imperial; the race's units follow at once.
class GOSpeedoUnits : public FEOptionByteRow
{
  public:
    explicit GOSpeedoUnits(bool enabled = true);
    uint8_t *Byte() const override;
    void Apply() override { ApplyUnitsOption(); }
};

// 0 off, 1 fixed, 2 rotating; a two-player quick race offers no rotating map.
class GORacingMiniMap : public FEOptionByteRow
{
  public:
    explicit GORacingMiniMap(bool enabled = true);
    uint8_t *Byte() const override;
    int Last() const override;
};

class GOCareerDifficulty : public FEOptionSelectorRow
{
  public:
    explicit GOCareerDifficulty(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
};

class AOAudioMode : public FEOptionSelectorRow
{
  public:
    explicit AOAudioMode(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
};

// The jump cameras: stored as 0.0 or 127.0, recorded for player 1 while a race runs.
class GOJumpCams : public FEOptionSelectorRow
{
  public:
    explicit GOJumpCams(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
    void Apply() override;
};

#define FE_PLAYER_FLAG_ROW(Name, Base)                                                                                 \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit Name(bool enabled = true);                                                                            \
    }

FE_PLAYER_FLAG_ROW(POGauges, FEPlayerFlagRow);
FE_PLAYER_FLAG_ROW(POPosition, FEPlayerFlagRow);
FE_PLAYER_FLAG_ROW(POLapInfo, FEPlayerFlagRow);
FE_PLAYER_FLAG_ROW(POScore, FEPlayerFlagRow);
FE_PLAYER_FLAG_ROW(POLeaderBoard, FEPlayerFlagRow);
FE_PLAYER_FLAG_ROW(POTrannyPrompt, FEPlayerFlagRow);
FE_PLAYER_FLAG_ROW(PPOGauges, POGauges);
FE_PLAYER_FLAG_ROW(PPOPosition, POPosition);
FE_PLAYER_FLAG_ROW(PPOLapInfo, POLapInfo);
FE_PLAYER_FLAG_ROW(PPOScore, POScore);
FE_PLAYER_FLAG_ROW(POLeaderboard, POLeaderBoard);

// Vibration of the pausing player; enabled only with a force-feedback device.
class COVibration : public FEPlayerFlagRow
{
  public:
    explicit COVibration(bool enabled = true);
    void Enable() override;
    void Disable() override;
};

// Automatic (0) or manual (1); the pause row records the change, which applies it to the car.
class POTransmission : public FEPlayerOptionRow
{
  public:
    explicit POTransmission(bool enabled = true);
    uint8_t *Byte() const override;
};
class PPOTransmission : public POTransmission
{
  public:
    explicit PPOTransmission(bool enabled = true);
    void Apply() override;
};

// The handling aid, shown inverted: 0 is ON.
class POHandling : public FEPlayerOptionRow
{
  public:
    explicit POHandling(bool enabled = true);
    uint8_t *Byte() const override;
};
class PPOHandling : public POHandling
{
  public:
    explicit PPOHandling(bool enabled = true);
    void Apply() override;
};

class POSplitTime : public FEPlayerOptionRow
{
  public:
    explicit POSplitTime(bool enabled = true);
    uint8_t *Byte() const override;
};
FE_PLAYER_FLAG_ROW(PPOSplitTime, POSplitTime);

// The drive camera 0..3. It is the launch's drive camera of the player (the race's chase view
// reads and steps it there); a change is copied into the saved record too.
class PODriveCam : public FEOptionSelectorRow
{
  public:
    explicit PODriveCam(bool enabled = true);
    int Get() const override;
    void Set(int value) override;
    virtual int PlayerIndex() const;
};
// During a race the pausing player's live camera steps, which stores the new drive camera.
class PPODriveCam : public PODriveCam
{
  public:
    explicit PPODriveCam(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    int PlayerIndex() const override;
};

// A slider row over one setting: a step blinks the arrow and stores the value; rows that store
// always also store (and apply) when the slider stayed at its end.
class FEOptionSliderRow : public FESliderWidget
{
  public:
    FEOptionSliderRow(uint32_t label, bool storeAlways, bool enabled);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;
    // The slider's range and step, and a value loaded into it (clamped).
    void SetRange(float minimum, float maximum, float step, float value);

    uint32_t RowLabel;
    bool StoreAlways;
};

// The profile's audio volumes: every message re-applies the whole record.
class FEAudioSliderRow : public FEOptionSliderRow
{
  public:
    FEAudioSliderRow(uint32_t label, int level, bool enabled);
    void InitFromSetting() override;
    void SliderChanged() override;
    float &Setting() const;

    int Level; // index of the volume in the record
};

#define FE_AUDIO_SLIDER_ROW(Name)                                                                                      \
    class Name : public FEAudioSliderRow                                                                               \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit Name(bool enabled = true);                                                                            \
    }

FE_AUDIO_SLIDER_ROW(AOMasterVol);
FE_AUDIO_SLIDER_ROW(AOSpeechVol);
FE_AUDIO_SLIDER_ROW(AOFEMusicVol);
FE_AUDIO_SLIDER_ROW(AOIGMusicVol);
FE_AUDIO_SLIDER_ROW(AOSFXMasterVol);
FE_AUDIO_SLIDER_ROW(AOEngineVol);
FE_AUDIO_SLIDER_ROW(AOTireVol);
FE_AUDIO_SLIDER_ROW(PAOTireVol);

// A force-feedback setting of the player the row was made for.
class FEWheelSliderRow : public FEOptionSliderRow
{
  public:
    FEWheelSliderRow(uint32_t label, float minimum, float maximum, bool enabled);
    void InitFromSetting() override;
    void SliderChanged() override;
    virtual float &Setting() const = 0;

    float Low, High;
    int Player;
};

class WCOWheelRange : public FEWheelSliderRow
{
  public:
    explicit WCOWheelRange(bool enabled = true);
    float &Setting() const override;
};
class WCOOverallForceStrength : public FEWheelSliderRow
{
  public:
    explicit WCOOverallForceStrength(bool enabled = true);
    float &Setting() const override;
};
// Stored 2.0 (strongest) .. 20.0 (weakest), shown inverted on a 0..1 slider.
class WCOStrengthOfForce : public FEWheelSliderRow
{
  public:
    explicit WCOStrengthOfForce(bool enabled = true);
    float &Setting() const override;
    void InitFromSetting() override;
    float GetValue() const override;
};

// A render option 0..its capability limit, in steps of 1.
class FERenderSliderRow : public FEOptionSliderRow
{
  public:
    FERenderSliderRow(int option, uint32_t label, bool resetsDevice, bool enabled);
    void InitFromSetting() override;
    void SliderChanged() override;

    int Option;
    bool ResetsDevice;
};

// A render option that flips with XOR 1 while its capability limit is non-zero.
class FERenderToggleRow : public FESelectorWidget
{
  public:
    FERenderToggleRow(int option, uint32_t label, const uint32_t *valueLabels, bool resetsDevice, bool blink,
                      bool enabled);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;

    int Option;
    uint32_t RowLabel;
    const uint32_t *ValueLabels; // off, on
    bool ResetsDevice;
    bool BlinkOnChange;
};

#define FE_RENDER_ROW(Name, Base)                                                                                      \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit Name(bool enabled = true);                                                                            \
    }

FE_RENDER_ROW(DCOReflectionRate, FERenderSliderRow);
FE_RENDER_ROW(DCOCarShadow, FERenderSliderRow);
FE_RENDER_ROW(DCOWorldDetail, FERenderSliderRow);
FE_RENDER_ROW(DCORoadReflectionDetail, FERenderSliderRow);
FE_RENDER_ROW(DCOFSAA, FERenderSliderRow);
FE_RENDER_ROW(PCOTextureFiltering, FERenderSliderRow);
FE_RENDER_ROW(DCOReflectionDetail, FERenderToggleRow);
FE_RENDER_ROW(DCOCarHeadlight, FERenderToggleRow);
FE_RENDER_ROW(DCOGeometryDetail, FERenderToggleRow);
FE_RENDER_ROW(DCOShowCrowd, FERenderToggleRow);
FE_RENDER_ROW(DCOLightTrails, FERenderToggleRow);
FE_RENDER_ROW(DCOLightGlow, FERenderToggleRow);
FE_RENDER_ROW(DCOParticleSystem, FERenderToggleRow);
FE_RENDER_ROW(DCOMotionBlur, FERenderToggleRow);
FE_RENDER_ROW(DCOFogEffects, FERenderToggleRow);
FE_RENDER_ROW(DCODepthOfField, FERenderToggleRow);
FE_RENDER_ROW(DCOTinting, FERenderToggleRow);
FE_RENDER_ROW(DCOHorizonFog, FERenderToggleRow);
FE_RENDER_ROW(DCOOverBright, FERenderToggleRow);
FE_RENDER_ROW(DCOBleachByPass, FERenderToggleRow);
FE_RENDER_ROW(DCORain, FERenderToggleRow);

// Vertical sync, offered on every device; its value is printed as plain text.
class PCOVSync : public FESelectorWidget
{
  public:
    explicit PCOVSync(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;
};

// The racing resolution 0..5, without wrap: a step onto a size the adapter lacks moves down to the
// nearest size it has; with none at or below, the row keeps the index it had.
class PCOResolution : public FESelectorWidget
{
  public:
    explicit PCOResolution(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;
};

// The performance level 1..5: a change rewrites every render option from the level.
class PCOLevelOfDetail : public FEOptionSliderRow
{
  public:
    explicit PCOLevelOfDetail(PCOResolution *resolution, bool enabled = true);
    void InitFromSetting() override;
    void SliderChanged() override;

    PCOResolution *Resolution;
};

// A button row that starts the page's "FORWARD" exit to a sub-page.
class FEOptionForwardRow : public FEButtonWidget
{
  public:
    FEOptionForwardRow(uint32_t label, bool onAccept, bool enabled);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;

    uint32_t RowLabel;
    bool OnAccept;
};

class PCOCustomizeSettings : public FEOptionForwardRow
{
  public:
    explicit PCOCustomizeSettings(bool enabled = true);
};

// The force-feedback page of the options player; its enabled look is on its label only.
class COWheelOptions : public FEOptionForwardRow
{
  public:
    explicit COWheelOptions(bool enabled = false);
    void Enable() override;
    void Disable() override;

    int Player;
};

// Asks whether to restore the detected render options (the page acts on the answer).
class PCODefaultSettings : public FEButtonWidget
{
  public:
    explicit PCODefaultSettings(bool enabled = true);
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;
};

// The PC customise page: a row for each render option the device offers (capability limit
// non-zero), then vertical sync; the reflection rate's label on two lines takes a spacer row
// after it. Answers the number of rows added.
int AddPCCustomizeRows(UIWidgetMenu *menu);
