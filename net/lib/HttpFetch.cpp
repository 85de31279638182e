#include "net/lib/HttpFetch.h"

#include "net/lib/HttpClient.h"
#include "net/lib/HttpConnectionLinks.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"

#include <cstdio>
#include <cstring>

HttpFetch *HttpFetchCreate(const char *zez, int mode, int attempts, int bufferSize)
{
    if (zez == nullptr) return nullptr;
    if (bufferSize < kHttpFetchMinimumBuffer) bufferSize = kHttpFetchMinimumBuffer;
    HttpFetch *fetch = (HttpFetch *)NetAlloc((int)sizeof(HttpFetch));
    if (fetch == nullptr) return nullptr;
    std::memset(fetch, 0, sizeof(*fetch));
    fetch->Buffer = (char *)NetAlloc(bufferSize + 1);
    fetch->Connection = fetch->Buffer != nullptr ? gHttpConnectionLinks.Create() : nullptr;
    if (fetch->Connection == nullptr)
    {
        FreeMemoryThunk(fetch->Buffer);
        FreeMemoryThunk(fetch);
        return nullptr;
    }
    fetch->BufferSize = bufferSize;
    fetch->Mode = mode;
    fetch->AttemptsLeft = attempts;
    fetch->ContentLength = -1;
    fetch->State = HTTP_FETCH_CONNECT;
    HttpAddress address;
    const bool valid = HttpSplitAddress(zez, &address);
    std::snprintf(fetch->Host, sizeof(fetch->Host), "%s", address.Host);
    char name[sizeof(fetch->Host) + 8];
    HttpHostLine(address, name, (int)sizeof(name));
    const int length = std::snprintf(fetch->Buffer, (size_t)bufferSize + 1,
                                     "GET %s HTTP/1.0\r\nHost: %s\r\nAccept: */*\r\nUser-Agent: Custom/1.0\r\n\r\n",
                                     *address.Path != 0 ? address.Path : "/", name);
    if (length < 0 || length >= bufferSize)
    {
        HttpFetchDestroy(fetch);
        return nullptr;
    }
    fetch->RequestLength = length;
    if (!valid || !address.Secure) fetch->State = HTTP_FETCH_FAILED;
    return fetch;
}

int HttpFetchClose(HttpFetch *fetch)
{
    if (fetch != nullptr && fetch->Connection != nullptr) gHttpConnectionLinks.Close(fetch->Connection);
    return 0;
}

void HttpFetchDestroy(HttpFetch *fetch)
{
    if (fetch == nullptr) return;
    gHttpConnectionLinks.Destroy(fetch->Connection);
    FreeMemoryThunk(fetch->Buffer);
    FreeMemoryThunk(fetch);
}

static void Fail(HttpFetch *fetch)
{
    HttpFetchClose(fetch);
    fetch->State = HTTP_FETCH_FAILED;
}

static void Connect(HttpFetch *fetch)
{
    HttpFetchClose(fetch);
    if (fetch->AttemptsLeft < 0)
    {
        fetch->State = HTTP_FETCH_FAILED;
        return;
    }
    fetch->AttemptsLeft--;
    if (gHttpConnectionLinks.Open(fetch->Connection, 1, fetch->Host, 0, 0) < 0) return;   // tried again next pass
    fetch->Fill = 0;
    fetch->Sent = 0;
    fetch->ConnectDeadline = NetTickCount() + kHttpFetchConnectMs;
    fetch->State = HTTP_FETCH_CONNECTING;
}

static void ParseHeader(HttpFetch *fetch)
{
    HttpHeaderFacts facts;
    const int parsed = HttpParseHeader(fetch->Buffer, fetch->Fill, true, &facts);
    if (parsed == 0)
    {
        if (fetch->Fill >= fetch->BufferSize) Fail(fetch);   // a header the buffer cannot hold
        return;
    }
    if (parsed < 0)
    {
        Fail(fetch);
        return;
    }
    fetch->HeaderLength = facts.HeaderLength;
    fetch->BodyCount = fetch->Fill - facts.HeaderLength;
    fetch->ReadPosition = fetch->Mode == HTTP_FETCH_KEEP_HEADER ? 0 : facts.HeaderLength;
    fetch->StatusCode = facts.StatusCode;
    fetch->ContentLength = facts.ContentLength;
    fetch->Date = facts.Date;
    fetch->CloseFlag = facts.CloseFlag;
    const bool reached = fetch->ContentLength >= 0 && fetch->BodyCount >= fetch->ContentLength;
    fetch->State = fetch->Mode == HTTP_FETCH_HEADER_ONLY || reached ? HTTP_FETCH_COMPLETE : HTTP_FETCH_READING_BODY;
}

// Takes a receive result into the body count; false once the pass must end.
static bool TakeBody(HttpFetch *fetch, int got)
{
    if (got == 0) return false;
    if (got == -1)
    {
        if (fetch->ContentLength >= 0 && fetch->ContentLength != fetch->BodyCount)
            Fail(fetch);
        else
        {
            fetch->ContentLength = fetch->BodyCount;
            HttpFetchClose(fetch);
            fetch->State = HTTP_FETCH_COMPLETE;
        }
        return false;
    }
    if (got < 0)
    {
        Fail(fetch);
        return false;
    }
    fetch->BodyCount += got;
    if (fetch->ContentLength >= 0 && fetch->BodyCount >= fetch->ContentLength)
    {
        fetch->State = HTTP_FETCH_COMPLETE;
        return false;
    }
    return true;
}

static void ReadBody(HttpFetch *fetch)
{
    while (fetch->State == HTTP_FETCH_READING_BODY)
    {
        if (fetch->Fill > 0 && fetch->Fill == fetch->ReadPosition) fetch->ReadPosition = fetch->Fill = 0;
        const int room = fetch->BufferSize - fetch->Fill;
        if (room <= 0)
        {
            if (fetch->Mode != HTTP_FETCH_DISCARD_SURPLUS) return;
            char surplus[256];
            if (!TakeBody(fetch, gHttpConnectionLinks.Receive(fetch->Connection, surplus, (int)sizeof(surplus))))
                return;
            continue;
        }
        const int got = gHttpConnectionLinks.Receive(fetch->Connection, fetch->Buffer + fetch->Fill, room);
        if (got > 0)
        {
            fetch->Fill += got;
            fetch->Buffer[fetch->Fill] = 0;
        }
        if (!TakeBody(fetch, got)) return;
    }
}

void HttpFetchService(HttpFetch *fetch)
{
    if (fetch == nullptr || fetch->State == HTTP_FETCH_COMPLETE || fetch->State == HTTP_FETCH_FAILED) return;
    gHttpConnectionLinks.Pump(fetch->Connection);
    if (fetch->State == HTTP_FETCH_CONNECT) Connect(fetch);
    if (fetch->State == HTTP_FETCH_CONNECTING)
    {
        const int status = gHttpConnectionLinks.Status(fetch->Connection);
        if (status > 0)
            fetch->State = HTTP_FETCH_SEND;
        else if (status < 0 || (int32_t)(NetTickCount() - fetch->ConnectDeadline) >= 0)
        {
            fetch->State = HTTP_FETCH_CONNECT;   // a new attempt on the next pass
            return;
        }
    }
    if (fetch->State == HTTP_FETCH_SEND)
    {
        const int sent = gHttpConnectionLinks.Send(fetch->Connection, fetch->Buffer + fetch->Sent,
                                                   fetch->RequestLength - fetch->Sent);
        if (sent < 0)
        {
            fetch->State = HTTP_FETCH_CONNECT;
            return;
        }
        fetch->Sent += sent;
        if (fetch->Sent >= fetch->RequestLength) fetch->State = HTTP_FETCH_WAITING;
    }
    if (fetch->State == HTTP_FETCH_WAITING)
    {
        char first[2];
        const int got = gHttpConnectionLinks.Receive(fetch->Connection, first, 1);
        if (got < 0)
        {
            fetch->State = HTTP_FETCH_CONNECT;   // closed before answering: another attempt
            return;
        }
        if (got > 0)
        {
            fetch->Buffer[0] = first[0];
            fetch->Buffer[1] = 0;
            fetch->Fill = 1;
            fetch->State = HTTP_FETCH_READING_HEADER;
        }
    }
    if (fetch->State == HTTP_FETCH_READING_HEADER)
    {
        const int room = fetch->BufferSize - fetch->Fill;
        const int got = room > 0 ? gHttpConnectionLinks.Receive(fetch->Connection, fetch->Buffer + fetch->Fill, room) : 0;
        if (got < 0)
        {
            Fail(fetch);
            return;
        }
        fetch->Fill += got;
        fetch->Buffer[fetch->Fill] = 0;
        ParseHeader(fetch);
    }
    if (fetch->State == HTTP_FETCH_READING_BODY) ReadBody(fetch);
}
