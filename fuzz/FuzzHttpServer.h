// A web server played from the fuzzer's bytes for the HTTP client and the
// file fetch: their connection links are replaced by these, which open at
// once and hand out the input in pieces (each piece a length byte and that
// many bytes; a length byte of 0 reads as "nothing yet" once, 255 as the
// server's close). Included by one source of each HTTP fuzz target, which
// defines the links the library would otherwise take from the secure
// connection.
#pragma once
#include "net/lib/HttpConnectionLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
const uint8_t *gServerData;
size_t gServerSize;
size_t gServerAt;
size_t gPieceLeft;
bool gServerClosed;
uint8_t gConnection[64];

void ServerStart(const uint8_t *data, size_t size)
{
    gServerData = data;
    gServerSize = size;
    gServerAt = 0;
    gPieceLeft = 0;
    gServerClosed = false;
}

SecureConnection *FakeCreate()
{
    return (SecureConnection *)gConnection;
}
void FakeDestroy(SecureConnection *) {}
int FakeOpen(SecureConnection *, int, const char *, uint32_t, int)
{
    return 0;
}
int FakeClose(SecureConnection *)
{
    return 0;
}
void FakePump(SecureConnection *) {}
int FakeStatus(SecureConnection *)
{
    return gServerClosed ? -1 : 1;
}
int FakeSend(SecureConnection *, const void *, int length)
{
    return gServerClosed ? -1 : length;
}
int FakeReceive(SecureConnection *, void *buffer, int size)
{
    if (gServerClosed) return -1;
    if (gPieceLeft == 0)
    {
        if (gServerAt >= gServerSize)
        {
            gServerClosed = true;
            return -1;
        }
        const uint8_t length = gServerData[gServerAt++];
        if (length == 0) return 0;
        if (length == 255)
        {
            gServerClosed = true;
            return -1;
        }
        gPieceLeft = length;
    }
    size_t n = gPieceLeft < (size_t)size ? gPieceLeft : (size_t)size;
    if (n > gServerSize - gServerAt) n = gServerSize - gServerAt;
    if (n == 0)
    {
        gPieceLeft = 0;
        gServerClosed = true;
        return -1;
    }
    std::memcpy(buffer, gServerData + gServerAt, n);
    gServerAt += n;
    gPieceLeft -= n;
    return (int)n;
}
}

HttpConnectionLinks gHttpConnectionLinks = {FakeCreate, FakeDestroy, FakeOpen,  FakeClose,
                                            FakePump,   FakeStatus,  FakeSend, FakeReceive};

void HttpResetConnectionLinks() {}
