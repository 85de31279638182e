/*
 * Connects the option rows of the front end and the pause menu to the front end's database, the
 * audio levels and the render options. A message enters a row's Act, which works out a new value,
 * stores it, passes it on where the row has a live effect, and redraws through Refresh. Per-player
 * rows edit the record gOptionsPlayer names or, in the pause menu, that of the player who paused.
 * Changes that need a device reset only raise RenderOptionsChanged. AddPCCustomizeRows builds one
 * page from these rows and leaves out render options whose maximum is 0.
 */
#include "feng/widgets/OptionRows.h"

#include "feng/PausePort.h"

#include "audio/AudioManager.h"
#include "audio/AudioOptions.h"
#include "cars/garage/GameOptions.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/coordinator/UnitsOption.h"
#include "race/replay/ReplayManager.h"
#include "render/engine/RenderOptions.h"

#include <cstring>

// Only 1 means the second player. The option and camera rows read this at every access, while the
// wheel rows copy it when they are made, so it has to be set before those are built.
int gOptionsPlayer = 0;

GameOptions &GetOptionsRecord()
{
    return TheFEDatabase.Profiles[0].Game;
}

// Both players' records live in profile 0. An index other than 1, such as -1 or 2, falls back to
// the first player.
PlayerOptions &GetPlayerOptionsRecord(int player)
{
    return GetOptionsRecord().Players[player == 1 ? 1 : 0];
}

int GetPausingPlayer()
{
    // Without a race, or without a second player, the first player's record is edited.
    if (TheRaceCoordinator == nullptr || GetPortOfPlayer(1) == -1)
        return 0;
    return IsSecondPlayerPausing() ? 1 : 0;
}

// Only a stored 1 means metric; 0 and any other value select the other system.
void ApplyUnitsOption()
{
    SetMetricUnits(GetOptionsRecord().SpeedoUnits == 1);
}

void ApplyAudioOptionsRecord()
{
    const GameAudioOptions &a = GetOptionsRecord().Audio;
    // The copy below goes by position, so this order must match the indices of Levels: ten floats,
    // with Further[0] to Further[2] in places 7 to 9.
    const float levels[10] = {a.MasterVol,    a.SpeechVol, a.FEMusicVol, a.IGMusicVol, a.SFXMasterVol,
                              a.EngineVol,    a.TireVol,   a.Further[0], a.Further[1], a.Further[2]};
    std::memcpy(gSndAudioOptions.Levels, levels, sizeof(levels));
    gSndAudioOptions.SpeakerMode = a.AudioMode;
    // Has to follow the copy, which would overwrite the override, and to come before the audio
    // manager is handed the result.
    ApplyAudioOptionOverride(&gSndAudioOptions); // the run's own levels win
    if (TheAudioManager != nullptr)
        TheAudioManager->ApplyAudioOptions(&gSndAudioOptions);
}

static const uint32_t kOnOff[2] = {FE_LABEL_OFF, FE_LABEL_ON};
static const uint32_t kDetail[2] = {0xB55E7678u, 0x612AF8A6u};

// A stored level that is no number (a damaged profile) loads as the fallback.
static float LoadLevel(float stored, float fallback)
{
    // NaN is the one value that differs from itself, so this test needs strict floating-point
    // compares. Levels outside a slider's range pass through unchanged.
    return stored == stored ? stored : fallback;
}

static bool IsLeftRight(uint32_t message)
{
    return message == FE_PAD_LEFT || message == FE_PAD_RIGHT;
}

// Selector rows.

FEOptionSelectorRow::FEOptionSelectorRow(uint32_t label, const uint32_t *valueLabels, int last, uint8_t flags,
                                         bool enabled)
    : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, enabled), RowLabel(label), ValueLabels(valueLabels), LastValue(last),
      Flags(flags)
{
}

// Takes the old value from Get(), then runs Set, Apply, Blink and Refresh in that order, because
// Apply overrides read the value back from the record and Refresh draws what is stored. False
// leaves an unused message to the caller. With a last value of 2, right goes 0, 1, 2, 0 and left
// goes from 0 to 2; with OPTION_ROW_NO_WRAP the value stops at either end.
bool FEOptionSelectorRow::Act(const char *, uint32_t message)
{
    const bool accept = (Flags & OPTION_ROW_ACCEPT) != 0 && message == FE_MESSAGE_BUTTON_PRESSED;
    if (!IsLeftRight(message) && !accept)
        return false;
    const int old = Get();
    int value = old;
    if (Flags & OPTION_ROW_TOGGLE)
    {
        // A toggle ignores the direction pressed. One that holds 5 goes to 0, but with
        // OPTION_ROW_KEEP_ODD it stays 5, and Set and Apply still run with that value.
        if (old == 0 || old == 1 || !(Flags & OPTION_ROW_KEEP_ODD))
            value = old == 0 ? 1 : 0;
    }
    else
    {
        const int last = Last();
        // Only FE_PAD_LEFT steps down, so on a row that takes the accept button a press counts as
        // a step to the right.
        value = message == FE_PAD_LEFT ? old - 1 : old + 1;
        if (Flags & OPTION_ROW_NO_WRAP)
            value = value < 0 ? 0 : (value > last ? last : value);
        else if (value < 0)
            value = last;
        else if (value > last)
            value = 0;
    }
    Set(value);
    Apply();
    if (!(Flags & OPTION_ROW_NO_BLINK))
        Blink(message);
    Refresh();
    return true;
}

// Toggles show their on label for any non-zero value; a cycle's value outside its labels shows
// nothing.
void FEOptionSelectorRow::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    const int value = Get();
    if (Flags & OPTION_ROW_TOGGLE)
        FEngSetLanguageHash(Value, ValueLabels[value != 0 ? 1 : 0]);
    else if (value >= 0 && value <= LastValue)
        FEngSetLanguageHash(Value, ValueLabels[value]);
    else
        FEngPrintfObject(Value, "");
}

// Looked up on each call and not kept, so a pause row follows whichever player is pausing now,
// even if the row was made earlier.
int FEPlayerOptionRow::PlayerIndex() const
{
    return Paused ? GetPausingPlayer() : gOptionsPlayer;
}

PlayerOptions &FEPlayerOptionRow::Record() const
{
    return GetPlayerOptionsRecord(PlayerIndex());
}

FEPlayerFlagRow::FEPlayerFlagRow(int flag, uint32_t label, bool enabled)
    : FEPlayerOptionRow(label, kOnOff, 1, OPTION_ROW_TOGGLE, enabled), FlagIndex(flag)
{
}

// Points straight into the profile's record, so a write through it changes the stored flag with no
// further step.
uint8_t *FEPlayerFlagRow::Byte() const
{
    return &Record().Flag(FlagIndex);
}

// Gameplay and online rows.

GORearview::GORearview(bool enabled) : FEOptionByteRow(0x85A6CE05u, kOnOff, 1, OPTION_ROW_TOGGLE, enabled) {}
uint8_t *GORearview::Byte() const
{
    return &GetOptionsRecord().RearViewMirror;
}

static const uint32_t kUnits[2] = {0x8569AB44u, 0x8569A25Fu};
GOSpeedoUnits::GOSpeedoUnits(bool enabled)
    : FEOptionByteRow(0xF86A6272u, kUnits, 1, OPTION_ROW_TOGGLE | OPTION_ROW_KEEP_ODD, enabled)
{
}
uint8_t *GOSpeedoUnits::Byte() const
{
    return &GetOptionsRecord().SpeedoUnits;
}

static const uint32_t kMiniMap[3] = {FE_LABEL_OFF, 0xF75595F2u, 0xF4B00E99u};
GOExploringMiniMap::GOExploringMiniMap(bool enabled)
    : FEOptionByteRow(0xC6269082u, kMiniMap, OPTIONS_MINIMAP_LAST, 0, enabled)
{
}
uint8_t *GOExploringMiniMap::Byte() const
{
    return &GetOptionsRecord().ExploringMiniMap;
}

GORacingMiniMap::GORacingMiniMap(bool enabled)
    : FEOptionByteRow(0x9FA5EC9Eu, kMiniMap, OPTIONS_MINIMAP_LAST, 0, enabled)
{
}
uint8_t *GORacingMiniMap::Byte() const
{
    return &GetOptionsRecord().RacingMiniMap;
}
// A 2 stored earlier still shows its label in a quick race, since Refresh tests LastValue and not
// Last(). The next press brings it into the range 0 to 1: left gives 1, and right gives 3, which
// wraps to 0.
int GORacingMiniMap::Last() const
{
    return TheFEDatabase.GameMode == GAME_MODE_QUICK_RACE ? 1 : OPTIONS_MINIMAP_LAST;
}

static const uint32_t kDifficulty[3] = {0xDBBB4E8Fu, 0xCAB262DEu, 0xDBBCF37Cu};
GOCareerDifficulty::GOCareerDifficulty(bool enabled) : FEOptionSelectorRow(0x320964F9u, kDifficulty, 2, 0, enabled) {}
// The difficulty is kept in the database itself, not in the profile's options record that the
// neighbouring gameplay rows edit.
int GOCareerDifficulty::Get() const
{
    return TheFEDatabase.CareerDifficulty;
}
void GOCareerDifficulty::Set(int value)
{
    TheFEDatabase.CareerDifficulty = value;
}

OOShowPlayers::OOShowPlayers(bool enabled) : FEOptionByteRow(0x0B660729u, kOnOff, 1, OPTION_ROW_TOGGLE, enabled) {}
uint8_t *OOShowPlayers::Byte() const
{
    return &TheFEDatabase.ShowPlayers;
}

OOBadConnectionWarning::OOBadConnectionWarning(bool enabled)
    : FEOptionByteRow(0xD1009B34u, kOnOff, 1, OPTION_ROW_TOGGLE, enabled)
{
}
uint8_t *OOBadConnectionWarning::Byte() const
{
    return &TheFEDatabase.BadConnectionWarning;
}

static const uint32_t kAudioMode[2] = {0xC50FA35Fu, 0x55DA8BF8u};
AOAudioMode::AOAudioMode(bool enabled) : FEOptionSelectorRow(0x2881AB87u, kAudioMode, 1, 0, enabled) {}
int AOAudioMode::Get() const
{
    return GetOptionsRecord().Audio.AudioMode;
}
void AOAudioMode::Set(int value)
{
    GetOptionsRecord().Audio.AudioMode = value;
}

GOJumpCams::GOJumpCams(bool enabled)
    : FEOptionSelectorRow(0xF26A5CBFu, kOnOff, 1, OPTION_ROW_TOGGLE | OPTION_ROW_NO_BLINK, enabled)
{
}
// The record keeps a float, and any non-zero amount reads as on. Set writes back only 0 or
// OPTIONS_JUMP_CAMS_ON, so another stored amount is lost once the row is switched.
int GOJumpCams::Get() const
{
    return GetOptionsRecord().JumpCams != 0.0f ? 1 : 0;
}
void GOJumpCams::Set(int value)
{
    GetOptionsRecord().JumpCams = value != 0 ? (float)OPTIONS_JUMP_CAMS_ON : 0.0f;
}
// While a race is loaded, a change goes through the replay's recorder, which applies it to the
// live player.
static void RecordOptionChange(int kind, int player, int value)
{
    // Without a replay manager the change stays in the record alone.
    if (TheReplayManager != nullptr)
        TheReplayManager->RecordOptionEvent(kind, player, value, true);
}

void GOJumpCams::Apply()
{
    // Sends the stored amount, OPTIONS_JUMP_CAMS_ON or 0, and not the row's 0 or 1, so Set must
    // have run first. The event is for player 0 whoever paused.
    RecordOptionChange(OPTION_EVENT_JUMP_CAMS, 0, (int)GetOptionsRecord().JumpCams);
}

// Player rows.

POGauges::POGauges(bool enabled) : FEPlayerFlagRow(0, 0xAC148579u, enabled) {}
// The first argument is the flag's index in the player's record. This run skips 4 because
// COVibration uses it; two rows with the same index would switch the same flag.
POPosition::POPosition(bool enabled) : FEPlayerFlagRow(1, 0x82CD8F92u, enabled) {}
POLapInfo::POLapInfo(bool enabled) : FEPlayerFlagRow(2, 0x969F96A5u, enabled) {}
POScore::POScore(bool enabled) : FEPlayerFlagRow(3, 0xC03F9F19u, enabled) {}
POLeaderBoard::POLeaderBoard(bool enabled) : FEPlayerFlagRow(5, 0xC93FBFB5u, enabled) {}
POTrannyPrompt::POTrannyPrompt(bool enabled) : FEPlayerFlagRow(6, 0xBFB34120u, enabled) {}
// The pause rows reuse the front end's label and flag; setting Paused is all it takes to make
// PlayerIndex() answer the pausing player instead of gOptionsPlayer.
PPOGauges::PPOGauges(bool enabled) : POGauges(enabled)
{
    Paused = true;
}
PPOPosition::PPOPosition(bool enabled) : POPosition(enabled)
{
    Paused = true;
}
PPOLapInfo::PPOLapInfo(bool enabled) : POLapInfo(enabled)
{
    Paused = true;
}
PPOScore::PPOScore(bool enabled) : POScore(enabled)
{
    Paused = true;
}
POLeaderboard::POLeaderboard(bool enabled) : POLeaderBoard(enabled)
{
    Paused = true;
}

COVibration::COVibration(bool enabled) : FEPlayerFlagRow(4, 0x358CDCFDu, enabled)
{
    Paused = true;
}
// The script runs on both the label and the value, so the two change their look together with the
// row's state.
void COVibration::Enable()
{
    FESelectorWidget::Enable();
    RunScript("UnHighlight", Main, Value);
}
void COVibration::Disable()
{
    FESelectorWidget::Disable();
    RunScript("Disabled", Main, Value);
}

static const uint32_t kTransmission[2] = {0x61CB0720u, 0x1B3A2485u};
POTransmission::POTransmission(bool enabled)
    : FEPlayerOptionRow(0xD31407E7u, kTransmission, 1, OPTION_ROW_TOGGLE | OPTION_ROW_KEEP_ODD, enabled)
{
}
uint8_t *POTransmission::Byte() const
{
    return &Record().Transmission;
}
PPOTransmission::PPOTransmission(bool enabled) : POTransmission(enabled)
{
    Paused = true;
}
// Runs after Set, so Get() already answers the new value, and the event names the player who
// paused.
void PPOTransmission::Apply()
{
    RecordOptionChange(OPTION_EVENT_TRANSMISSION, PlayerIndex(), Get());
}

// These labels run opposite to kOnOff: a stored 0 reads as on and a stored 1 as off. Swapping in
// kOnOff would show every player's setting reversed.
static const uint32_t kHandling[2] = {FE_LABEL_ON, FE_LABEL_OFF};
POHandling::POHandling(bool enabled)
    : FEPlayerOptionRow(0xDF06ED22u, kHandling, 1, OPTION_ROW_TOGGLE | OPTION_ROW_KEEP_ODD, enabled)
{
}
uint8_t *POHandling::Byte() const
{
    return &Record().HandlingAid;
}
PPOHandling::PPOHandling(bool enabled) : POHandling(enabled)
{
    Paused = true;
}
void PPOHandling::Apply()
{
    RecordOptionChange(OPTION_EVENT_HANDLING, PlayerIndex(), Get());
}

// Off is the last stop of the cycle and not a separate switch. Its label sits at index 4, so
// PLAYER_OPTION_SPLIT_TIME_OFF must not go past 4, or Refresh would read beyond the table.
static const uint32_t kSplitTime[5] = {0xD93F8F55u, 0xC44D3943u, 0x17FAFC32u, 0x1EA459F8u, FE_LABEL_OFF};
POSplitTime::POSplitTime(bool enabled)
    : FEPlayerOptionRow(0x084BC378u, kSplitTime, PLAYER_OPTION_SPLIT_TIME_OFF, 0, enabled)
{
}
uint8_t *POSplitTime::Byte() const
{
    return &Record().SplitTimeMode;
}
PPOSplitTime::PPOSplitTime(bool enabled) : POSplitTime(enabled)
{
    Paused = true;
}

static const uint32_t kDriveCam[5] = {0xC3E9AE58u, 0x414F19D7u, 0x5AE3441Fu, 0x1EA4CEC2u, 0x916039B4u};
PODriveCam::PODriveCam(bool enabled)
    : FEOptionSelectorRow(0xF6CCDC5Fu, kDriveCam, PLAYER_OPTION_DRIVE_CAMERA_LAST, 0, enabled)
{
}
int PODriveCam::PlayerIndex() const
{
    return gOptionsPlayer == 1 ? 1 : 0;
}
int PODriveCam::Get() const
{
    return TheFEDatabase.PlayerSettings[PlayerIndex()].CameraMode;
}
// The camera mode is kept twice. Get reads only PlayerSettings, so the profile's copy has to be
// written along with it or the two drift apart.
void PODriveCam::Set(int value)
{
    TheFEDatabase.PlayerSettings[PlayerIndex()].CameraMode = value;
    GetPlayerOptionsRecord(PlayerIndex()).DriveCamera = value;
}

PPODriveCam::PPODriveCam(bool enabled) : PODriveCam(enabled)
{
    // Act below steps through the live player and not through LastValue, so this widens only what
    // Refresh may label. The table has five labels, which makes 4 the highest index allowed.
    LastValue = 4; // the drift camera shows its label while it is on
}
int PPODriveCam::PlayerIndex() const
{
    return GetPausingPlayer();
}
// Replaces the base cycle: the live player takes the step, -1 for left and 1 for right, and only
// then is Get() read, so that the profile's record copies the mode PlayerSettings holds after it.
// With no player object nothing is stored, yet the row still blinks, redraws and takes the
// message.
bool PPODriveCam::Act(const char *, uint32_t message)
{
    if (!IsLeftRight(message))
        return false;
    Player *player = gPlayers[PlayerIndex()];
    if (player != nullptr)
    {
        player->StepChaseView(message == FE_PAD_LEFT ? -1 : 1);
        GetPlayerOptionsRecord(PlayerIndex()).DriveCamera = Get();
    }
    Blink(message);
    Refresh();
    return true;
}

// Slider rows.

FEOptionSliderRow::FEOptionSliderRow(uint32_t label, bool storeAlways, bool enabled)
    : FESliderWidget(0, 0, 0, 0, 0, 0, 0, 0, enabled), RowLabel(label), StoreAlways(storeAlways)
{
}

// Answers true for every message, moved or not. With StoreAlways the value is stored and redrawn
// even when the slider did not move, for instance at the end of its range; without it,
// SliderChanged runs only on a real step.
bool FEOptionSliderRow::Act(const char *, uint32_t message)
{
    const bool changed = Slider.Step(message);
    if (changed)
        Blink(message);
    if (changed || StoreAlways)
    {
        SliderChanged();
        Refresh();
    }
    return true;
}

void FEOptionSliderRow::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    Slider.Update();
}

// The limits are set before the value. Previous is taken from Slider.Value and not from the
// argument, so it matches whatever SetValue kept.
void FEOptionSliderRow::SetRange(float minimum, float maximum, float step, float value)
{
    Slider.Minimum = minimum;
    Slider.Maximum = maximum;
    Slider.StepSize = step;
    Slider.SetValue(value);
    Slider.Previous = Slider.Value;
}

FEAudioSliderRow::FEAudioSliderRow(uint32_t label, int level, bool enabled)
    : FEOptionSliderRow(label, true, enabled), Level(level)
{
}

// Level counts floats from MasterVol, so the levels must lie together in the record, all as
// floats, in the order of the AUDIO_OPTION numbers. A field inserted among them would make the
// rows edit the wrong level.
float &FEAudioSliderRow::Setting() const
{
    return (&GetOptionsRecord().Audio.MasterVol)[Level];
}

void FEAudioSliderRow::InitFromSetting()
{
    SetRange(0.0f, 1.0f, 0.05f, LoadLevel(Setting(), 0.0f));
}

// Any one slider sends the whole set of levels again, so the new value is heard at once if an
// audio manager exists.
void FEAudioSliderRow::SliderChanged()
{
    Setting() = GetValue();
    ApplyAudioOptionsRecord();
}

AOMasterVol::AOMasterVol(bool enabled) : FEAudioSliderRow(0x26782C3Eu, AUDIO_OPTION_MASTER, enabled) {}
AOSpeechVol::AOSpeechVol(bool enabled) : FEAudioSliderRow(0x9E5FB82Au, AUDIO_OPTION_SPEECH, enabled) {}
AOFEMusicVol::AOFEMusicVol(bool enabled) : FEAudioSliderRow(0x418E681Du, AUDIO_OPTION_FE_MUSIC, enabled) {}
AOIGMusicVol::AOIGMusicVol(bool enabled) : FEAudioSliderRow(0xDF21EAC2u, AUDIO_OPTION_RACE_MUSIC, enabled) {}
AOSFXMasterVol::AOSFXMasterVol(bool enabled) : FEAudioSliderRow(0xFD487543u, AUDIO_OPTION_EFFECTS, enabled) {}
AOEngineVol::AOEngineVol(bool enabled) : FEAudioSliderRow(0xA2B1F888u, AUDIO_OPTION_ENGINE, enabled) {}
AOTireVol::AOTireVol(bool enabled) : FEAudioSliderRow(0x69B745C6u, AUDIO_OPTION_TYRES, enabled) {}
PAOTireVol::PAOTireVol(bool enabled) : FEAudioSliderRow(0x69B745C6u, AUDIO_OPTION_TYRES, enabled) {}

// Wheel sliders.

FEWheelSliderRow::FEWheelSliderRow(uint32_t label, float minimum, float maximum, bool enabled)
    : FEOptionSliderRow(label, true, enabled), Low(minimum), High(maximum), Player(gOptionsPlayer == 1 ? 1 : 0)
{
}

// Low doubles as the fallback, so a setting that is no number loads as the least value of that
// row: 0.1 for the wheel range, 0 for the overall force.
void FEWheelSliderRow::InitFromSetting()
{
    SetRange(Low, High, 0.1f, LoadLevel(Setting(), Low));
}

void FEWheelSliderRow::SliderChanged()
{
    Setting() = GetValue();
}

WCOWheelRange::WCOWheelRange(bool enabled) : FEWheelSliderRow(0x56FEB0D2u, 0.1f, 1.0f, enabled) {}
float &WCOWheelRange::Setting() const
{
    return GetPlayerOptionsRecord(Player).WheelRange;
}

WCOOverallForceStrength::WCOOverallForceStrength(bool enabled) : FEWheelSliderRow(0x28F42AE8u, 0.0f, 1.0f, enabled) {}
float &WCOOverallForceStrength::Setting() const
{
    return GetPlayerOptionsRecord(Player).OverallForceStrength;
}

WCOStrengthOfForce::WCOStrengthOfForce(bool enabled) : FEWheelSliderRow(0x1CC4B396u, 0.0f, 1.0f, enabled) {}
float &WCOStrengthOfForce::Setting() const
{
    return GetPlayerOptionsRecord(Player).ForceStrength;
}

// A setting that is no number (a damaged profile) counts as the weakest force.
void WCOStrengthOfForce::InitFromSetting()
{
    float stored = Setting();
    // Both compares fail for NaN, which therefore ends at 20; ordinary values are held between 2
    // and 20.
    stored = stored >= 2.0f ? (stored <= 20.0f ? stored : 20.0f) : (stored < 2.0f ? 2.0f : 20.0f);
    // The stored number runs against the slider: 2 is the full slider and 20 the empty one. A
    // stored 11 gives 1 - 9 / 18 = 0.5.
    SetRange(0.0f, 1.0f, 0.1f, 1.0f - (stored - 2.0f) / 18.0f);
}

// The inverse of InitFromSetting, which SliderChanged stores: 0.5 gives 20 - 9 = 11, and 1 gives
// 2. Change the 2, 18 and 20 in both places, or a setting would shift each time it is loaded and
// stored. Zero, a negative value or NaN gives 20.
float WCOStrengthOfForce::GetValue() const
{
    const float v = Slider.Value;
    return v > 0.0f ? 20.0f - 18.0f * (v < 1.0f ? v : 1.0f) : 20.0f;
}

// Render sliders and toggles.

FERenderSliderRow::FERenderSliderRow(int option, uint32_t label, bool resetsDevice, bool enabled)
    : FEOptionSliderRow(label, false, enabled), Option(option), ResetsDevice(resetsDevice)
{
}

// The top of the range comes from TheRenderOptionMaxima, so the slider offers whole steps from 0
// up to that option's maximum.
void FERenderSliderRow::InitFromSetting()
{
    SetRange(0.0f, (float)TheRenderOptionMaxima.Of(Option), 1.0f, (float)TheRenderOptions.Field(Option));
}

// These rows are built with StoreAlways off, so this runs only when the slider moved. Otherwise
// every message to a row that resets the device would ask for another reset.
void FERenderSliderRow::SliderChanged()
{
    TheRenderOptions.Field(Option) = (int32_t)GetValue();
    if (ResetsDevice)
        RenderOptionsChanged = 1;
}

FERenderToggleRow::FERenderToggleRow(int option, uint32_t label, const uint32_t *valueLabels, bool resetsDevice,
                                     bool blink, bool enabled)
    : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, enabled), Option(option), RowLabel(label), ValueLabels(valueLabels),
      ResetsDevice(resetsDevice), BlinkOnChange(blink)
{
}

bool FERenderToggleRow::Act(const char *, uint32_t message)
{
    if (!IsLeftRight(message) && message != FE_MESSAGE_BUTTON_PRESSED)
        return false;
    if (BlinkOnChange)
        Blink(message);
    // An option whose maximum is 0 keeps its value and asks for no reset, though the row still
    // takes the message.
    if (TheRenderOptionMaxima.Of(Option) != 0)
    {
        TheRenderOptions.Field(Option) ^= 1;
        if (ResetsDevice)
            RenderOptionsChanged = 1;
    }
    Refresh();
    return true;
}

void FERenderToggleRow::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
    FEngSetLanguageHash(Value, ValueLabels[TheRenderOptions.Field(Option) != 0 ? 1 : 0]);
}

DCOReflectionRate::DCOReflectionRate(bool enabled)
    : FERenderSliderRow(RO_CAR_ENVIRONMENT_MAP, 0x7D3930E7u, true, enabled)
{
}
DCOCarShadow::DCOCarShadow(bool enabled) : FERenderSliderRow(RO_CAR_SHADOW, 0xA7A683ACu, false, enabled) {}
DCOWorldDetail::DCOWorldDetail(bool enabled) : FERenderSliderRow(RO_WORLD_LOD, 0xBDE2E94Bu, false, enabled) {}
DCORoadReflectionDetail::DCORoadReflectionDetail(bool enabled)
    : FERenderSliderRow(RO_ROAD_REFLECTION, 0x2A2A4AB3u, true, enabled)
{
}
DCOFSAA::DCOFSAA(bool enabled) : FERenderSliderRow(RO_FSAA, 0x4CD775ACu, true, enabled) {}
PCOTextureFiltering::PCOTextureFiltering(bool enabled)
    : FERenderSliderRow(RO_TEXTURE_FILTERING, 0x61A50B8Fu, true, enabled)
{
}

// Writes one constructor per toggle. The last two arguments say whether a change needs a device
// reset and whether the row blinks; DCORain is the one that does not blink.
#define FE_RENDER_TOGGLE(Name, option, label, values, resets, blink)                                                   \
    Name::Name(bool enabled) : FERenderToggleRow(option, label, values, resets, blink, enabled) {}

FE_RENDER_TOGGLE(DCOReflectionDetail, RO_CAR_ENVIRONMENT_MAP_UPDATE, 0x8FE9288Eu, kDetail, false, true)
FE_RENDER_TOGGLE(DCOCarHeadlight, RO_CAR_HEADLIGHT, 0xCFBEDB50u, kOnOff, false, true)
FE_RENDER_TOGGLE(DCOGeometryDetail, RO_CAR_LOD, 0x4AC50BCFu, kDetail, false, true)
FE_RENDER_TOGGLE(DCOShowCrowd, RO_CROWD, 0x06CC3750u, kOnOff, false, true)
FE_RENDER_TOGGLE(DCOLightTrails, RO_LIGHT_STREAKS, 0x6F2C7417u, kOnOff, true, true)
FE_RENDER_TOGGLE(DCOLightGlow, RO_LIGHT_GLOW, 0x62925361u, kOnOff, true, true)
FE_RENDER_TOGGLE(DCOParticleSystem, RO_PARTICLE_SYSTEM, 0x2522A4E9u, kOnOff, false, true)
FE_RENDER_TOGGLE(DCOMotionBlur, RO_MOTION_BLUR, 0x822E4E9Bu, kOnOff, true, true)
FE_RENDER_TOGGLE(DCOFogEffects, RO_FOG, 0x95B8F38Du, kOnOff, false, true)
FE_RENDER_TOGGLE(DCODepthOfField, RO_DEPTH_OF_FIELD, 0xA9C27DFDu, kOnOff, true, true)
FE_RENDER_TOGGLE(DCOTinting, RO_TINTING, 0x11504D0Eu, kOnOff, false, true)
FE_RENDER_TOGGLE(DCOHorizonFog, RO_HORIZON_FOG, 0x4E57D355u, kOnOff, false, true)
FE_RENDER_TOGGLE(DCOOverBright, RO_OVER_BRIGHT, 0xD6F5F38Cu, kOnOff, true, true)
FE_RENDER_TOGGLE(DCOBleachByPass, RO_BLEACH_BYPASS, 0x571F6C00u, kOnOff, true, true)
FE_RENDER_TOGGLE(DCORain, RO_RAIN, 0x4CDDBEBBu, kOnOff, false, false)

#undef FE_RENDER_TOGGLE

PCOVSync::PCOVSync(bool enabled) : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, enabled) {}

// Unlike the other toggles this one looks at no maximum, and every change asks for a device reset.
// Any non-zero value counts as on and goes to 0.
bool PCOVSync::Act(const char *, uint32_t message)
{
    if (!IsLeftRight(message) && message != FE_MESSAGE_BUTTON_PRESSED)
        return false;
    RenderOptionsChanged = 1;
    TheRenderOptions.VSyncOn = TheRenderOptions.VSyncOn == 0 ? 1 : 0;
    Refresh();
    return true;
}

void PCOVSync::Refresh()
{
    FEngSetLanguageHash(Main, 0x5B4AA6E4u);
    const char *text = GetLanguageString(TheRenderOptions.VSyncOn != 0 ? FE_LABEL_ON : FE_VSYNC_OFF_LABEL);
    // The text is passed as an argument and not as the format, so a percent sign in a translation
    // is printed as it stands; a missing string shows as empty.
    FEngPrintfObject(Value, "%s", text != nullptr ? text : "");
}

// Resolution and level of detail.

PCOResolution::PCOResolution(bool enabled) : FESelectorWidget(0, 0, 0, 0, 0, 0, 0, 0, enabled) {}

bool PCOResolution::Act(const char *, uint32_t message)
{
    if (!IsLeftRight(message))
        return false;
    const int32_t old = TheRenderOptions.RacingResolution;
    int32_t index = old;
    if (message == FE_PAD_RIGHT && index < RENDER_RESOLUTION_COUNT - 1)
        index++;
    else if (message == FE_PAD_LEFT && index > 0)
        index--;
    // Down to the nearest size the adapter has; none at or below keeps the old index.
    int32_t at = index < RENDER_RESOLUTION_COUNT ? index : RENDER_RESOLUTION_COUNT - 1;
    // The walk only goes down. With index 2 not available, left from 3 lands on 1.
    while (at >= 0 && ResolutionAvailable[at] == 0)
        at--;
    index = at >= 0 ? at : old;
    // A press that ends on the same size must not ask for a device reset.
    if (index != old)
    {
        TheRenderOptions.RacingResolution = index;
        RenderOptionsChanged = 1;
    }
    Refresh();
    return true;
}

void PCOResolution::Refresh()
{
    static const char *const kSizes[RENDER_RESOLUTION_COUNT] = {"640x480",  "800x600",   "1024x768",
                                                                "1280x960", "1280x1024", "1600x1200"};
    FEngSetLanguageHash(Main, 0xA9A76BBAu);
    const int32_t index = TheRenderOptions.RacingResolution;
    FEngPrintfObject(Value, "%s", index >= 0 && index < RENDER_RESOLUTION_COUNT ? kSizes[index] : "");
}

PCOLevelOfDetail::PCOLevelOfDetail(PCOResolution *resolution, bool enabled)
    : FEOptionSliderRow(0xB55E7665u, false, enabled), Resolution(resolution)
{
}

void PCOLevelOfDetail::InitFromSetting()
{
    SetRange(1.0f, (float)PERFORMANCE_LEVEL_MAX, 1.0f, (float)gPerformanceLevel);
}

// The new level has to be in gPerformanceLevel before ApplyPerformanceLevel runs. The resolution
// row is redrawn last so that it shows the index as it stands after the level was applied; a null
// Resolution skips that.
void PCOLevelOfDetail::SliderChanged()
{
    gPerformanceLevel = (int32_t)GetValue();
    ApplyPerformanceLevel();
    RenderOptionsChanged = 1;
    if (Resolution != nullptr)
        Resolution->Refresh();
}

// Button rows.

FEOptionForwardRow::FEOptionForwardRow(uint32_t label, bool onAccept, bool enabled)
    : FEButtonWidget(0, 0, 0, 0, enabled), RowLabel(label), OnAccept(onAccept)
{
}

// Only plays the FORWARD script on the page's root object; the row opens nothing itself.
// FE_PAD_ACCEPT counts only for rows made with onAccept, such as COWheelOptions.
bool FEOptionForwardRow::Act(const char *package, uint32_t message)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED && !(OnAccept && message == FE_PAD_ACCEPT))
        return false;
    FEngSetScript(package, FE_OPTIONS_ROOT_OBJECT, "FORWARD", true);
    return true;
}

void FEOptionForwardRow::Refresh()
{
    FEngSetLanguageHash(Main, RowLabel);
}

PCOCustomizeSettings::PCOCustomizeSettings(bool enabled) : FEOptionForwardRow(0x381FE1E9u, false, enabled) {}

COWheelOptions::COWheelOptions(bool enabled)
    : FEOptionForwardRow(0x4DEAB931u, true, enabled), Player(gOptionsPlayer == 1 ? 1 : 0)
{
}
void COWheelOptions::Enable()
{
    FEButtonWidget::Enable();
    RunScript("UnHighlight", Main);
}
void COWheelOptions::Disable()
{
    FEButtonWidget::Disable();
    RunScript("Disabled", Main);
}

PCODefaultSettings::PCODefaultSettings(bool enabled) : FEButtonWidget(0, 0, 0, 0, enabled) {}

// Changes no option itself: YES sends FE_MESSAGE_RESTORE_RENDER_DEFAULTS, and the receiver of that
// message has to do the restoring. NO and back both send FE_MESSAGE_KEEP_RENDER_OPTIONS.
bool PCODefaultSettings::Act(const char *package, uint32_t message)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED && message != FE_PAD_ACCEPT)
        return false;
    FEngPlaySoundEvent(FE_SOUND_SUMMON_DIALOG, GetSoundScheme());
    ShowDialogTwoButtonLang(package, "GenericDialog_SMALL.fng", FE_LABEL_YES, FE_LABEL_NO,
                            FE_MESSAGE_RESTORE_RENDER_DEFAULTS, FE_MESSAGE_KEEP_RENDER_OPTIONS,
                            FE_MESSAGE_KEEP_RENDER_OPTIONS, 0u, FE_RENDER_DEFAULTS_TEXT);
    return true;
}

void PCODefaultSettings::Refresh()
{
    FEngSetLanguageHash(Main, 0x13F0EDEBu);
}

// The PC customise page.

template <typename Row> static int AddRenderSlider(UIWidgetMenu *menu)
{
    // The row is made first because its constructor is what knows the option number. If the
    // maximum is 0 it is deleted before the menu has seen it, and 0 is returned so that the
    // caller's count stays right.
    Row *row = new Row();
    if (TheRenderOptionMaxima.Of(row->Option) == 0)
    {
        delete row;
        return 0;
    }
    menu->AddSliderWidget(row, true);
    return 1;
}

template <typename Row> static int AddRenderToggle(UIWidgetMenu *menu)
{
    Row *row = new Row();
    if (TheRenderOptionMaxima.Of(row->Option) == 0)
    {
        delete row;
        return 0;
    }
    menu->AddOptionWidget(row, true);
    return 1;
}

// The reflection rate's label may hold a line break ('^'): its backing is then the page's
// two-line bar and a disabled spacer keeps the second line free.
static int AddReflectionRate(UIWidgetMenu *menu)
{
    if (AddRenderSlider<DCOReflectionRate>(menu) == 0)
        return 0;
    // Relies on the menu having just put the reflection row at its tail, so nothing may be added
    // between the two steps.
    FEWidget *row = menu->Tail;
    const char *text = FindLanguageString(0x7D3930E7u);
    if (text == nullptr || std::strchr(text, '^') == nullptr)
        return 1;
    row->Label = FEngFindObject(menu->PackageName, FE_OPTIONS_TWO_LINE_BACKING);
    row->LabelOffsetX = -252.0f;
    row->LabelOffsetY = -26.0f;
    // The backing and its offsets were changed after the row was added, so its objects have to be
    // placed again.
    row->PlaceObjects();
    menu->AddLabelWidget(new FEDummyWidget(0, 0, 0, 0));
    return 2;
}

// The order of the calls is the order of the rows on the page. The answer counts the spacer too:
// with every option offered it is 22, or 23 when the reflection label takes two lines.
int AddPCCustomizeRows(UIWidgetMenu *menu)
{
    int added = AddReflectionRate(menu);
    added += AddRenderToggle<DCOReflectionDetail>(menu);
    added += AddRenderSlider<DCOCarShadow>(menu);
    added += AddRenderToggle<DCOCarHeadlight>(menu);
    added += AddRenderToggle<DCOGeometryDetail>(menu);
    added += AddRenderToggle<DCOShowCrowd>(menu);
    added += AddRenderSlider<DCOWorldDetail>(menu);
    added += AddRenderSlider<DCORoadReflectionDetail>(menu);
    added += AddRenderToggle<DCOLightTrails>(menu);
    added += AddRenderToggle<DCOLightGlow>(menu);
    added += AddRenderToggle<DCOParticleSystem>(menu);
    added += AddRenderToggle<DCOMotionBlur>(menu);
    added += AddRenderToggle<DCOFogEffects>(menu);
    added += AddRenderToggle<DCODepthOfField>(menu);
    added += AddRenderSlider<DCOFSAA>(menu);
    added += AddRenderToggle<DCOTinting>(menu);
    added += AddRenderToggle<DCOHorizonFog>(menu);
    added += AddRenderToggle<DCOOverBright>(menu);
    added += AddRenderToggle<DCOBleachByPass>(menu);
    added += AddRenderToggle<DCORain>(menu);
    added += AddRenderSlider<PCOTextureFiltering>(menu);
    // Added without looking at a maximum, so the page has at least this row; the 1 in the return
    // value stands for it.
    menu->AddOptionWidget(new PCOVSync(), true);
    return added + 1;
}
