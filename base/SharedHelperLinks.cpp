/*
 * Starts the table with a do-nothing function, so callers need no null check before calling
 * through it.
 */
#include "base/SharedHelperLinks.h"

static void NoChange(FEValue *) {}

static const SharedHelperLinks kNeutralSharedHelperLinks = {
    .FEValueChanged = NoChange,
};

SharedHelperLinks gSharedHelperLinks = kNeutralSharedHelperLinks;

void ResetSharedHelperLinks()
{
    gSharedHelperLinks = kNeutralSharedHelperLinks;
}
