// Fuzz target: datagrams as the stop-and-wait transport receives them, from
// its peer and from strangers, mixed with its owner's sends and the passing
// of time (FuzzTransportFeed.h): control bytes, sequences, acknowledgements.
#include "FuzzNetMemory.h"
#include "FuzzTransportFeed.h"
#include "net/lib/SrpTransport.h"

static void Service(CommTransport *t)
{
    SrpService(static_cast<SrpTransport *>(t));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192) return 0;
    FeedStart(4000, true);
    CommTransport *t = SrpTransportCreate(100, 16, 8);
    if (t == nullptr) std::abort();
    if (t->Ops.Connect(t, "127.0.0.1:4000") != 0) std::abort();
    // The first step may bring it online (an accept, 18) or not.
    FeedRun(t, data, size, SrpSlotSize(100) - 11, Service);
    t->Ops.Destroy(t);
    FeedSweep();
    return 0;
}
