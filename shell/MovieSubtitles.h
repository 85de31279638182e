#pragma once
#include "shell/MovieSubtitleLinks.h"
// Subtitles of the front end's full-screen movies: a small table file named
// after the movie, "SUBTITLES\<movie>", of 8-byte entries (start second,
// two unused bytes, the language-label hash of the line), ended by an entry
// whose start is 0xFFFF. While the movie plays, the subtitle object of the
// movie's package shows each line from its start time on.

#include <cstdint>

struct MovieSubtitleEntry
{
    uint16_t StartSeconds;
    uint16_t Unused;
    uint32_t TextId;
};
static_assert(sizeof(MovieSubtitleEntry) == 8, "subtitle entry is 8 bytes");

enum : uint16_t
{
    SUBTITLE_END_MARKER = 0xFFFF,
};

struct MovieSubtitles
{
    int32_t NextIndex;
    MovieSubtitleEntry *Table; // null when none
    void *TextObject;
    float Elapsed;
    uint32_t LastTicker;       // 0 = the movie has not started
    int32_t EntryCount;        // whole entries in the table file

    MovieSubtitles();
    ~MovieSubtitles();

    bool Load(const char *movieName, const char *packageName);
    // Takes a table read whole (from the base allocator; the object frees it): its whole 8-byte
    // entries count, a torn tail is ignored, and the reading starts over from the first line.
    void TakeTable(void *data, int size);
    static void Start();
    void Update();
    void Release();
    void Unload();
};

// The last constructed subtitles object, null after Unload.
extern MovieSubtitles *gCurrentMovieSubtitles;

// Connects the subtitles to the front end and the movie stand-ins (start-up): the links find and
// script the package's objects, the movie player's start stamps the current subtitles, and the
// movie screen loads, updates and unloads one subtitles object of its own.
void InstallMovieSubtitleLinks();
