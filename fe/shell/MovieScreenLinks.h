#pragma once
// What the in-game movie screen tells the program and asks of the career; the program and the
// career screens install them at start-up (until then nothing is told and the career is left
// as it is).
struct MovieScreenLinks
{
    // The subtitles of a movie of the package: loaded, moved on every frame, stopped.
    void (*Open)(const char *movie, const char *package);
    void (*Frame)();
    void (*Close)();
    // End actions 1 and 2: the career takes the event engaged before the scene as begun
    // (InstallCareerMovieLinks).
    void (*UpdateSponsorCareer)();
    // End action 6: the career event record of the D-day event becomes current (before the test
    // track starts), and the front-end flag the career screens read is set (after).
    void (*MakeDDayEventCurrent)();
    void (*SetDDayFlag)();
};
extern MovieScreenLinks gMovieScreenLinks;
void ResetMovieScreenLinks();
