// Fuzz target: bytes as the stream transport reads them from its connection,
// in pieces of any size, mixed with its owner's sends and the passing of time
// (FuzzTransportFeed.h): length prefixes, keep-alives, split packets and
// lengths its slots cannot hold.
#include "FuzzNetMemory.h"
#include "FuzzTransportFeed.h"
#include "net/lib/TcpTransport.h"

static void Service(CommTransport *t)
{
    TcpService(static_cast<TcpTransport *>(t));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192) return 0;
    FeedStart(4000, false);
    CommTransport *t = TcpTransportCreate(100, 8, 8);
    if (t == nullptr) std::abort();
    if (t->Ops.Connect(t, "127.0.0.1:4000") != 0) std::abort();
    TcpService(static_cast<TcpTransport *>(t));
    if (t->Ops.Status(t) != COMM_STATUS_ONLINE) std::abort();
    FeedRun(t, data, size, TcpSlotSize(100) - 8, Service);
    t->Ops.Destroy(t);
    FeedSweep();
    return 0;
}
