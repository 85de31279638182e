#pragma once
// What the movie screen tells the program; the program installs them at start-up (until then
// nothing is told).
struct MovieScreenLinks
{
    void (*Open)(const char *movie, const char *package);
    void (*Frame)();
    void (*Close)();
};
extern MovieScreenLinks gMovieScreenLinks;
void ResetMovieScreenLinks();
