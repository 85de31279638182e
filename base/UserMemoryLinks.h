#pragma once
// The track streamer's user memory as the base library's allocators see it:
// while it is enabled, movie and shape memory come from the streamer's arena.
// The track streamer installs these at start-up; until then user memory counts
// as disabled.

struct UserMemoryLinks
{
    bool (*IsEnabled)();
    void *(*Allocate)(int size, const char *name, int frontBytes);
    void (*Free)(void *memory);
};

extern UserMemoryLinks gUserMemoryLinks;

// Puts every entry back to its neutral answer.
void ResetUserMemoryLinks();
