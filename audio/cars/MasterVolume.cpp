/*
 * Each update gathers the audio options and game state into one MasterVolumeInputs and turns it
 * into the controller's output values. The gathering step copes with a missing audio manager or
 * race coordinator, so the arithmetic step only has to handle a null options pointer. That second
 * step also publishes the volume scale and the engine level as globals for readers outside the
 * controller.
 */
#include "audio/cars/MasterVolume.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/mix/MixGain.h"
#include "medialib/FrontEndMovie.h"
#include "race/RaceLinks.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"

float gSndVolumeScale = 1.0f;
int32_t gSndEngineLevel = 32767;
MasterVolumeNetLinks gMasterVolumeNetLinks;

bool IsNetworkQuiet()
{
    int32_t words[3] = {0, 0, 0};
    if (gMasterVolumeNetLinks.NetworkStatus != nullptr) gMasterVolumeNetLinks.NetworkStatus(words);
    return words[0] == 0 && words[1] == 0 && words[2] == 0;
}

// The option element of each category, in category order.
static const int kCategoryElement[6] = {2, 3, 1, 4, 6, 5};

MasterVolumeInputs ReadMasterVolumeInputs()
{
    MasterVolumeInputs in = {};
    const AudioManager *m = TheAudioManager;
    // This points at the manager's own options, not at a copy, so the inputs must not be kept
    // beyond the life of that record.
    in.Options = m != nullptr ? (const float *)m->Options : nullptr;
    // STAND-IN: the platform state's volume scale (10 at start-up) replaces this constant.
    in.VolumeScale = 10.0f;
    in.AudioPaused = m != nullptr && m->Paused != 0;
    // -1 equals none of the states tested in ComputeMasterVolume, so without a coordinator no
    // state-driven flag is raised.
    in.CoordinatorState = TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : -1;
    in.SceneInSlotOne = gRaceSceneLinks.IsScenePlaying();
    // STAND-IN: the coordinator's restart record comes with the race restart; none is kept yet.
    in.RestartRequested = false;
    in.DragRace = TheRaceParameters.IsDragRace();
    in.SpecialRace = TheRaceParameters.IsSpecialRace();
    // STAND-IN: the front-end HUD object's active state comes with the interface objects.
    in.HudObjectInactive = false;
    in.MoviePlaying = IsMoviePlaying();
    // STAND-IN: the playing movie's kind comes with the movie sound object; until then none is known.
    in.MovieKind = 0;
    in.RaceGameMode = TheRaceParameters.GameMode;
    in.NetworkQuiet = IsNetworkQuiet();
    return in;
}

void ComputeMasterVolume(const MasterVolumeInputs &in, int32_t out[SND_OUTPUT_VALUES])
{
    if (in.Options != nullptr)
    {
        // A VolumeScale of 10 gives 1. Without options this branch is skipped and gSndVolumeScale
        // keeps its last value.
        const float scale = in.VolumeScale * 0.1f;
        gSndVolumeScale = scale;
        const float master = in.Options[0] * scale;
        const int t = (int)(master * 32767.0f);
        const float e = (float)MixCurve(0, 32767 - t, false) * (1.0f / 32767.0f);
        for (int i = 0; i < 6; i++)
        {
            const float level = in.Options[kCategoryElement[i]];
            // The two outputs run in opposite directions: a category at 0 gives attenuation 32767
            // and level 0. With master 0.5, category 0.8 and scale 1, the level is 0.4 x 32767,
            // cut to 13106; the attenuation is also shaped by the curve factor e.
            out[MASTER_OUT_ATTENUATION + i] = (int32_t)((1.0f - e * level * master) * 32767.0f);
            out[MASTER_OUT_LEVEL + i] = (int32_t)(level * master * 32767.0f);
        }
    }
    else
        for (int i = 0; i < 6; i++)
            out[MASTER_OUT_ATTENUATION + i] = out[MASTER_OUT_LEVEL + i] = 32767;

    const bool fullEngine = in.DragRace || in.SpecialRace || in.HudObjectInactive;
    // Reads the attenuation of category 1, so it must come after the branch that fills it.
    out[MASTER_OUT_ENGINE] = fullEngine ? 32767 : out[MASTER_OUT_ATTENUATION + 1];
    gSndEngineLevel = out[MASTER_OUT_ENGINE];

    bool scene = in.AudioPaused;
    // A pause is enough by itself. Otherwise state 7 counts only while no scene plays, and state 5
    // only with a restart requested.
    if (!scene)
        scene = in.CoordinatorState == 1 || (in.CoordinatorState == 7 && !in.SceneInSlotOne) ||
                (in.CoordinatorState == 5 && in.RestartRequested);
    out[MASTER_OUT_PAUSED_OR_SCENE] = scene ? 1 : 0;
    out[MASTER_OUT_MOVIE] = in.MoviePlaying && in.MovieKind >= 30 && in.MovieKind <= 34 ? 1 : 0;
    out[MASTER_OUT_ONLINE_SPECIAL] = in.RaceGameMode == 8 && in.CoordinatorState == 4 && in.NetworkQuiet ? 1 : 0;
}

void SFXCTL_MasterVol::Update(float dt)
{
    SFXCTL::Update(dt);
    ComputeMasterVolume(ReadMasterVolumeInputs(), Outputs);
}

SndBase *CreateMasterVolumeController(const SndClassRecord *record)
{
    SFXCTL_MasterVol *c = AudioNew<SFXCTL_MasterVol>();
    if (c == nullptr) return nullptr;
    // Only the pointer is stored, so the class record must outlive the controller.
    c->Record = record;
    return c;
}
