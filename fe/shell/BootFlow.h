#pragma once
// The boot sequence of the first front-end load of a run: warnings, the rating screen (outside
// Europe), the logo movies, the legal and public-service texts, the intro movie and the
// press-start splash, then the main menu. One manager holds the list of packages; each boot
// screen, when it is done, asks it to replace its own package by the next one.
#include "base/bList.h"

#include <cstdint>

struct BootFlowEntry : public bNode
{
    explicit BootFlowEntry(const char *package) : Package(package) {}
    virtual ~BootFlowEntry() {}

    const char *Package; // constant data: never copied
};

class BootFlowManager
{
  public:
    virtual ~BootFlowManager();

    // Builds the manager for the territory (European or not), makes its first package the front
    // end's start package and keeps it as the one manager; an older one is destroyed first.
    static BootFlowManager *Create(bool european);

    bList Entries;
    BootFlowEntry *Current = nullptr;
};

extern BootFlowManager *gBootFlowManager;

// The step of the sequence: the entry after the current one becomes current and its package
// replaces the calling package. The step that hands out the last package destroys the manager.
// False when no manager exists or the calling package is not on the stack (the sequence stays
// where it is), or when the switch is refused.
bool ChangeToNextBootFlowScreen(const char *callingPackage, uint32_t controlMask);
// Destroys the manager, if any; a start package that still names one of its screens goes back to
// the main menu.
void DestroyBootFlowManager();

// The packages of a boot list in order (empty names skipped); the count written, at most max.
int GetBootFlowPackages(bool european, const char **out, int max);

// Flags the boot screens share for the run (none is saved).
extern uint8_t gFEMovieFinished; // the last front-end movie ended
extern uint8_t gPSASeen;         // the public-service screen ended: the quit key may ask to quit
extern uint8_t gSplashReady;     // the splash has faded in
