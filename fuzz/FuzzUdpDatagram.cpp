// Fuzz target: datagrams as the windowed datagram transport's shared service
// receives them, for one connected transport, mixed with its owner's sends
// and the passing of time (FuzzTransportFeed.h): records, bundles, negative
// acknowledgements and noise from the peer and from strangers.
#include "FuzzNetMemory.h"
#include "FuzzTransportFeed.h"
#include "net/lib/UdpTransport.h"

static void Service(CommTransport *)
{
    UdpServiceAll();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192) return 0;
    FeedStart(4000, true);
    CommTransport *t = UdpTransportCreate(526, 16, 16);
    if (t == nullptr) std::abort();
    static const char kText[] = "127.0.0.1:4001:4000#0123456789abcdef";
    if (t->Ops.Connect(t, kText) != 0) std::abort();
    // The peer's accept brings it online.
    uint8_t accept[8] = {2, 0, 0, 0};
    const uint32_t id = UdpConnectionId(kText, 0);
    std::memcpy(accept + 4, &id, 4);
    FeedChunk(accept, 8, false);
    UdpServiceAll();
    if (t->Ops.Status(t) != COMM_STATUS_ONLINE) std::abort();
    FeedRun(t, data, size, UdpSlotSize(526) - 16, Service);
    t->Ops.Destroy(t);
    FeedSweep();
    return 0;
}
