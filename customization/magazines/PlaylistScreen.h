#pragma once
// The playlist screen of the in-car audio shop: songs are grabbed and dropped to reorder the
// player's playlist, the play mode toggles between two modes, and the scroll arrows follow the
// current song. Also the reset of the career's side record.
#include <cstdint>

struct FEObject;

enum
{
    PLAYLIST_MAX_SONGS = 32,
    PLAYLIST_MODE_LABEL_0 = 1285778313u,
    PLAYLIST_MODE_LABEL_1 = 0xA9C9C8F7u,
};

struct PlaylistSong
{
    uint32_t Word;     // the song's playlist word
    uint8_t Byte;      // and its byte
    FEObject *Row;     // the row object the song is shown on
};

// The profile's playlist record: the grabbed song, the previous and the next, each a word and a
// byte.
struct PlaylistRecord
{
    uint32_t Words[3];
    uint8_t Bytes[3];
};

struct PlaylistScreen
{
    PlaylistSong Songs[PLAYLIST_MAX_SONGS];
    int32_t SongCount;
    int32_t Current;        // 0-based
    uint8_t Grabbed;
    uint8_t *PlayMode;      // the profile's play-mode setting (0 or 1)
    PlaylistRecord *Record; // the profile's playlist record
    FEObject *ModeLabel;
    FEObject *UpArrow;
    FEObject *DownArrow;

    void UpdatePlayModeLabel();
    void UpdateScrollArrows();
    // PAD_LTRIGGER or PAD_RTRIGGER: plays the trigger's sound, toggles the mode, updates the label
    // and rebuilds the jukebox playlist; other messages do nothing.
    bool TogglePlayMode(uint32_t message);
    void GrabSong();
    // When committing, ends the grab and writes the grabbed song and its neighbours into the
    // profile's playlist record (an absent neighbour writes zeros).
    void DropSong(bool commit);
};

// The career's side record: its schedule slots and counters.
struct CareerExtrasRecord
{
    uint8_t Flags[4];
    int32_t Words[4];
    uint8_t Block120[120];
    int32_t Triples[8][3];
    uint8_t Block112[112];
};
void ResetCareerExtras(CareerExtrasRecord *record);
