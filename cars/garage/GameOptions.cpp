/*
 * Fills the options record of a new profile. The game-wide part sets its own fields and the audio
 * levels, then has each of the two player records reset itself; only the speedometer units depend
 * on the language passed in.
 */
#include "cars/garage/GameOptions.h"

#include <cstring>

void PlayerOptions::SetDefaults()
{
    // Clears the bytes no line below sets, such as ConfigIndex and the unnamed ones, which are
    // saved too. It must come first, or it would wipe the defaults.
    std::memset(this, 0, sizeof(*this));
    for (int i = 0; i < PLAYER_OPTION_FLAGS; i++)
        Flag(i) = 1;
    DriveCamera = PLAYER_OPTION_DRIVE_CAMERA_LAST;
    SplitTimeMode = 0;
    Transmission = 0;
    HandlingAid = 0;
    WheelRange = 1.0f;
    // Lower values are stronger here, so 12.4 lies a little to the weak side of the 2.0..20.0
    // range.
    ForceStrength = 12.4f;
    OverallForceStrength = 1.0f;
}

void GameOptions::SetDefaults(int language)
{
    OptionsPage = OPTIONS_PAGE_AUDIO;
    RearViewMirror = 1;
    SpeedoUnits = language == 0 ? 0 : 1;
    RacingMiniMap = OPTIONS_MINIMAP_LAST;
    ExploringMiniMap = OPTIONS_MINIMAP_LAST;
    JumpCams = 0.0f;
    Audio.MasterVol = Audio.SpeechVol = Audio.IGMusicVol = 1.0f;
    Audio.SFXMasterVol = Audio.EngineVol = Audio.TireVol = 1.0f;
    Audio.FEMusicVol = 0.7f;
    for (float &level : Audio.Further)
        level = 1.0f;
    Audio.AudioMode = 1;
    for (PlayerOptions &player : Players)
        player.SetDefaults();
}
