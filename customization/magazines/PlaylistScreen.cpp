/*
 * Runs the playlist screen's label, arrows, mode toggle and song grabbing. The screen works
 * through pointers into the profile, so a toggle or a drop changes the setting or record directly,
 * and either pointer may be null. GrabSong must come before DropSong, which otherwise does
 * nothing.
 */
#include "customization/magazines/PlaylistScreen.h"
#include "feng/screens/FESounds.h"

#include "audio/AudioNotification.h"
#include "feng/FEObject.h"

#include <cstring>

void PlaylistScreen::UpdatePlayModeLabel()
{
    if (PlayMode != nullptr)
        FEngSetLanguageHash(ModeLabel, *PlayMode == 0 ? PLAYLIST_MODE_LABEL_0 : PLAYLIST_MODE_LABEL_1);
}

void PlaylistScreen::UpdateScrollArrows()
{
    if (Current <= 0)
        FEngHideObject(UpArrow);
    else
        FEngShowObject(UpArrow);
    // With no songs and Current 0, this compares 0 with -1, so both arrows are hidden.
    if (Current >= SongCount - 1)
        FEngHideObject(DownArrow);
    else
        FEngShowObject(DownArrow);
}

bool PlaylistScreen::TogglePlayMode(uint32_t message)
{
    if (message != FE_PAD_LTRIGGER && message != FE_PAD_RTRIGGER)
        return false;
    FEngPlaySoundEvent(message == FE_PAD_LTRIGGER ? 17 : 18, 0);
    // Any non-zero mode becomes 0. The label and the jukebox are updated afterwards because they
    // follow the new mode.
    if (PlayMode != nullptr)
        *PlayMode = *PlayMode == 0 ? 1 : 0;
    UpdatePlayModeLabel();
    UpdateJukeboxPlaylist();
    return true;
}

void PlaylistScreen::GrabSong()
{
    if (Current < 0 || Current >= SongCount)
        return;
    FEngSetObjectScript(Songs[Current].Row, "Grab", true);
    Grabbed = 1;
}

void PlaylistScreen::DropSong(bool commit)
{
    if (!commit || !Grabbed || Current < 0 || Current >= SongCount)
        return;
    FEngSetObjectScript(Songs[Current].Row, "UnGrab", true);
    Grabbed = 0;
    // Without a record the grab has still ended; only the writing is skipped.
    if (Record == nullptr)
        return;
    static const int offsets[3] = {0, -1, 1}; // the grabbed song, the previous one, the next
    for (int k = 0; k < 3; k++)
    {
        // With Current 0 of 5 songs, slot 0 gets song 0, slot 1 gets zeros as there is no song -1,
        // and slot 2 gets song 1.
        const int song = Current + offsets[k];
        const bool present = song >= 0 && song < SongCount;
        Record->Words[k] = present ? Songs[song].Word : 0;
        Record->Bytes[k] = present ? Songs[song].Byte : 0;
    }
}

void ResetCareerExtras(CareerExtrasRecord *record)
{
    memset(record, 0, sizeof(*record));
}
