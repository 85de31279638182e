#include "net/lib/HttpConnectionLinks.h"

#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"
#include "net/lib/SecureConnection.h"

namespace
{
// The secure connection's socket reads are not recorded by themselves: what
// the connection delivers is recorded here, once.
struct Unrecorded
{
    NetRecordLinks Saved;
    Unrecorded() : Saved(gNetRecordLinks) { NetResetRecordLinks(); }
    ~Unrecorded() { gNetRecordLinks = Saved; }
};
}

static SecureConnection *LinkCreate()
{
    return SecureConnectionCreate();
}

static void LinkDestroy(SecureConnection *connection)
{
    SecureConnectionDestroy(connection);
}

static int LinkOpen(SecureConnection *connection, int secure, const char *host, uint32_t address, int port)
{
    if (NetRecordPlayback()) return 0;
    Unrecorded unrecorded;
    return SecureConnectionOpen(connection, secure, host, address, port);
}

static int LinkClose(SecureConnection *connection)
{
    if (NetRecordPlayback()) return 0;
    return SecureConnectionClose(connection);
}

static void LinkPump(SecureConnection *connection)
{
    if (NetRecordPlayback()) return;
    Unrecorded unrecorded;
    SecureConnectionPump(connection);
}

static int LinkStatus(SecureConnection *connection)
{
    int live = 0;
    if (!NetRecordPlayback())
    {
        Unrecorded unrecorded;
        live = SecureConnectionInfo(connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0);
    }
    return (int)NetRecordValue((uint32_t)live);
}

static int LinkSend(SecureConnection *connection, const void *data, int length)
{
    int live = length;
    if (!NetRecordPlayback())
    {
        Unrecorded unrecorded;
        live = SecureConnectionSend(connection, data, length);
    }
    return (int)NetRecordValue((uint32_t)live);
}

static int LinkReceive(SecureConnection *connection, void *buffer, int size)
{
    int live = 0;
    if (!NetRecordPlayback())
    {
        Unrecorded unrecorded;
        live = SecureConnectionReceive(connection, buffer, size);
    }
    return NetRecordBytes(live, buffer, size);
}

static const HttpConnectionLinks kNeutralLinks = {LinkCreate, LinkDestroy, LinkOpen,  LinkClose,
                                                  LinkPump,   LinkStatus,  LinkSend,  LinkReceive};

HttpConnectionLinks gHttpConnectionLinks = kNeutralLinks;

void HttpResetConnectionLinks()
{
    gHttpConnectionLinks = kNeutralLinks;
}
