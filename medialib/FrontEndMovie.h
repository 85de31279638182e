#pragma once
// The front-end movie's state as the rest of the game sees it: whether a movie plays (audio,
// rendering and race code skip work meanwhile), the movie object's reset, the hand-back of movie
// memory, and the planes of a decoded frame.
#include <cstdint>

struct MovieState
{
    uint8_t Enabled[2];
    int32_t Frame;
    int32_t Width;
    int32_t Height;
    void *Buffer;
    uint8_t Finished;

    // Clears the fields; both enabled bytes become 1.
    void Init();
};

// The movie flag: set by the movie start, cleared by its end.
bool IsMoviePlaying();
void SetMoviePlaying(bool playing);
// Hands memory back through the movie player's registered free callback.
void MovieFreeThunk(void *memory);

// A decoded frame: Y plane, then U and V planes of half its size.
struct MovieFrame
{
    uint8_t *Data;
    int32_t Width;
    int32_t Height;
    uint8_t Padded; // planes of (w + 96) x (h + 96)
};

struct YuvPlanes
{
    const uint8_t *Y;
    const uint8_t *U;
    const uint8_t *V;

    // Finds the frame's planes and converts them into the target; the converter's result.
    int Convert(const MovieFrame &frame, void *target, int pitch, int kind);
};

enum
{
    MOVIE_SCENE_NAMES = 4,
    MOVIE_SCENE_NAME_SIZE = 64,
    MOVIE_MODE_TUTORIAL = 1,
    MOVIE_MODE_OVER_LOADING = 2,
    MOVIE_MODE_NAMED_SCENE = 4,
    MOVIE_MODE_INTRO = 6,
};

// The in-game movie queue: what the movie package plays, one name after the other, and the end
// action its screen runs after the last (the mode: 1 tutorial, 2 a movie over the loading screen,
// 4 a named scene, 6 the intro).
struct MovieSceneList
{
    int32_t Mode;
    int32_t Count;
    char Names[MOVIE_SCENE_NAMES][MOVIE_SCENE_NAME_SIZE];
    int32_t Next;   // the entry playing; the names after it follow

    void Clear();
    // Appends a name, cut to 63 characters; false when the list is full or the name is null.
    bool Add(const char *name);
};
extern MovieSceneList TheMovieSceneList;

// The global option that switches the front end's movies off (0 at start): a package's movie
// then finishes at once without a player.
extern uint8_t gMoviesSwitchedOff;
// Set when the in-game movie queue has played its last entry; a movie's start clears it.
extern uint8_t gMovieQueueFinished;
