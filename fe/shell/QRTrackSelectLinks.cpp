#include "fe/shell/QRTrackSelectLinks.h"

namespace
{
void StayPut() {}
bool Unlocked(int, int)
{
    return true;
}
} // namespace

static const QRTrackSelectLinks kNeutralLinks = {StayPut, StayPut, Unlocked};
QRTrackSelectLinks gQRTrackSelectLinks = kNeutralLinks;

void ResetQRTrackSelectLinks()
{
    gQRTrackSelectLinks = kNeutralLinks;
}
