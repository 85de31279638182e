// Default answers of the input code's links to the rest of the game.

#include "input/InputLinks.h"

// Harmless stubs fill a constant table that gInputLinks starts from and is reset to, so a link can
// be called without a null check before its owner installs one.
static int LinkZero() { return 0; }
static int LinkNone() { return -1; }
static bool LinkFalse() { return false; }
static bool LinkTrue() { return true; }
static void LinkPort(int) {}
static bool LinkPlayerFalse(int) { return false; }
static int LinkPlayerZero(int) { return 0; }
static float LinkFloatZero() { return 0.0f; }
static uint32_t LinkTicksZero() { return 0; }
static void LinkNothing() {}

// Entries are matched by position to InputLinks' members; swapping LinkZero and LinkNone would
// still compile, yet report race state 0 instead of -1.
static const InputLinks kDefaultLinks = {
    LinkZero, LinkNone, LinkNone, LinkFalse, LinkTrue, LinkPort, LinkPlayerFalse,
    LinkPlayerZero, LinkFloatZero, LinkTicksZero, LinkTicksZero, LinkNothing, LinkZero,
};

InputLinks gInputLinks = kDefaultLinks;

void ResetInputLinks()
{
    gInputLinks = kDefaultLinks;
}
