/*
 * Fills the callback table with defaults that report user memory disabled, allocate nothing and
 * ignore frees, so no entry starts out null.
 */
#include "base/UserMemoryLinks.h"

static bool Disabled() { return false; }
static void *NoBlock(int, const char *, int) { return nullptr; }
static void NoFree(void *) {}

static const UserMemoryLinks kNeutralUserMemoryLinks = {
    .IsEnabled = Disabled,
    .Allocate = NoBlock,
    .Free = NoFree,
};

UserMemoryLinks gUserMemoryLinks = kNeutralUserMemoryLinks;

void ResetUserMemoryLinks()
{
    gUserMemoryLinks = kNeutralUserMemoryLinks;
}
