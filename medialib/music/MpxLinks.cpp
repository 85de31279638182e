/*
 * Supplies the answers the music library gets while no real stream layer is installed: opening and
 * queueing fail with negative values, while counts and volumes read 0. ResetMpxLinks puts these
 * functions into the shared table gMpxLinks, once at start-up and again whenever it is called.
 */
#include "medialib/music/MpxLinks.h"

namespace
{

int32_t Open(MpxServiceFunction, MpxServiceFunction) { return -1; }
void Close() {}
int32_t OpenStream(const char *, int32_t, int32_t, int32_t, void *, int32_t) { return -13; }
int32_t Slot(int32_t) { return -1; }
int32_t Zero(int32_t) { return 0; }
int32_t LoadBank(int32_t, const char *, int32_t, int32_t) { return -1; }
int32_t SlotValue(int32_t, int32_t) { return -1; }
int32_t BankMemorySize(int32_t, int32_t) { return 0; }
int32_t QueueSegment(int32_t, int32_t, const char *, uint32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
void SetPosition(int32_t, int32_t) {}
int32_t Poll(int32_t, int32_t *elapsed, int32_t *remaining)
{
    *elapsed = *remaining = 0;
    return -1;
}
int32_t Status(int32_t, int32_t *start, int32_t *position)
{
    *start = *position = 0;
    return -1;
}
int32_t Play(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t SetPan(int32_t, int32_t, int32_t) { return -1; }
int32_t SetFade(int32_t, int32_t, int32_t) { return -1; }
void MarkDirty(int32_t) {}
void PollAll(int32_t) {}
uint32_t TimeMs() { return 0; }

} // namespace

MpxLinks gMpxLinks;

void ResetMpxLinks()
{
    // The values are positional and must follow the member order of MpxLinks. Several members
    // share a signature, so swapping two of them would still compile.
    gMpxLinks = MpxLinks{Open,     Close,     OpenStream, Slot,      LoadBank,  SlotValue, Slot,   BankMemorySize,
                         QueueSegment, SetPosition, Poll, Status,    SlotValue, Zero,      Zero,   SlotValue,
                         Play,     SetPan,    SlotValue,  Zero,      Zero,      SlotValue, Slot,   SetFade,
                         MarkDirty, PollAll,  TimeMs};
}

// Runs the reset during static initialisation, so the table does not stay full of null pointers.
static const bool sLinksReset = (ResetMpxLinks(), true);
