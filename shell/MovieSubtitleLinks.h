#pragma once
#include <cstdint>

// What the subtitles need of the front-end engine.
struct MovieSubtitleLinks
{
    // The object of a package by its upper-case name hash, null when absent.
    void *(*FindObject)(const char *package, uint32_t objectHash);
    // Runs a script on a package's object (restarting it).
    void (*SetScript)(const char *package, const char *object, const char *script);
    // Sets a text object's language label.
    void (*SetLanguageHash)(void *object, uint32_t textId);
};

extern MovieSubtitleLinks gMovieSubtitleLinks;
void ResetMovieSubtitleLinks();
