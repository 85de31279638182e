/*
 * Holds a replaceable table of the flow's steps and the track unlock test.
 */
#include "fe/shell/QRTrackSelectLinks.h"

#include "fe/career/CareerTrackUnlocks.h"
#include "fe/shell/QRTrackSelectScreenManager.h"

namespace
{
// Without the career's test, any track counts as unlocked.
bool Unlocked(int, int)
{
    return true;
}
} // namespace

static const QRTrackSelectLinks kNeutralLinks = {QRTrackSelectScreenManager::GoForward, QRTrackSelectScreenManager::GoBack,
                                                  Unlocked};
QRTrackSelectLinks gQRTrackSelectLinks = kNeutralLinks;

void ResetQRTrackSelectLinks()
{
    gQRTrackSelectLinks = kNeutralLinks;
}

void InstallCareerQRTrackSelectLinks()
{
    // Forward and back stay untouched; ResetQRTrackSelectLinks undoes this.
    gQRTrackSelectLinks.IsTrackUnlockedByEvents = IsTrackUnlockedByEvents;
}
