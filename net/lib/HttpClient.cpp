#include "net/lib/HttpClient.h"

#include "net/lib/HttpConnectionLinks.h"
#include "net/lib/HttpDate.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSocket.h"
#include "net/lib/TagFieldTime.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static char LowerLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// The first place of pattern within bytes[0, length), or -1.
static int FindIn(const char *bytes, int length, const char *pattern, bool caseless)
{
    const int n = (int)std::strlen(pattern);
    for (int i = 0; i + n <= length; i++)
    {
        int j = 0;
        while (j < n && (caseless ? LowerLetter(bytes[i + j]) == LowerLetter(pattern[j]) : bytes[i + j] == pattern[j]))
            j++;
        if (j == n) return i;
    }
    return -1;
}

// Decimal digits at p (within end), saturating at INT_MAX.
static int32_t ReadDigits(const char *p, const char *end)
{
    int64_t value = 0;
    while (p < end && *p >= '0' && *p <= '9')
    {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) value = INT_MAX;
        p++;
    }
    return (int32_t)value;
}

int HttpParseHeader(const char *bytes, int fill, bool caseless, HttpHeaderFacts *out)
{
    if (fill <= 4) return 0;
    const int blank = FindIn(bytes, fill, "\r\n\r\n", false);
    if (blank < 0) return 0;
    const int length = blank + 4;
    if (std::strncmp(bytes, "HTTP", 4) != 0) return -1;
    const char *end = bytes + length;
    *out = HttpHeaderFacts{};
    out->HeaderLength = length;

    const char *p = bytes;
    while (p < end && (unsigned char)*p >= '!') p++;
    while (p < end && (unsigned char)*p < '!') p++;
    out->StatusCode = ReadDigits(p, end);

    out->ContentLength = -1;
    const int field = FindIn(bytes, length, "\nContent-Length:", caseless);
    if (field >= 0)
    {
        p = bytes + field + 16;
        while (p < end && (unsigned char)*p > 31 && !(*p >= '0' && *p <= '9')) p++;
        out->ContentLength = ReadDigits(p, end);
    }
    out->CloseFlag = FindIn(bytes, length, "\nConnection: close", caseless) >= 0 ? 1 : 0;

    const int date = caseless ? FindIn(bytes, length, "\nLast-Modified:", true) : -1;
    if (date >= 0)
    {
        char line[64];
        int n = 0;
        for (p = bytes + date + 15; p < end && (unsigned char)*p >= ' ' && n < (int)sizeof(line) - 1; p++)
            line[n++] = *p;
        line[n] = 0;
        BrokenDownTime time;
        HttpDateParse(line, &time);
        out->Date = TagFieldTimeSeconds(&time);
    }
    return 1;
}

bool HttpSplitAddress(const char *zez, HttpAddress *out)
{
    out->Secure = false;
    out->Host[0] = 0;
    const char *p = zez;
    while (*p != 0 && (unsigned char)*p < '!') p++;
    const char *word = p;
    while (*word >= 'a' && *word <= 'z') word++;
    if (*word == ':' && word - p < 64)
    {
        out->Secure = word - p == 5 && std::strncmp(p, "https", 5) == 0;
        p = word + 1;
    }
    while (*p != 0 && (unsigned char)*p < '!') p++;
    if (p[0] == '/' && p[1] == '/') p += 2;
    int n = 0;
    while ((unsigned char)*p >= '!' && *p != '/' && *p != '?' && n < kHttpHostLength) out->Host[n++] = *p++;
    out->Host[n] = 0;
    while (*p != 0 && (unsigned char)*p < '!') p++;
    out->Path = p;
    return n > 0;
}

void HttpHostLine(const HttpAddress &address, char *out, int capacity)
{
    const char *host = address.Host;
    int n = 0;
    while (host[n] != 0 && host[n] != ':' && n < capacity - 1)
    {
        out[n] = host[n];
        n++;
    }
    out[n] = 0;
    if (host[n] != ':')
        return;
    const int port = std::atoi(host + n + 1);
    if (port > 0 && port <= 65535 && port != (address.Secure ? 443 : 80))
        std::snprintf(out + n, (size_t)(capacity - n), ":%d", port);
}

static bool SameHost(const char *a, const char *b)
{
    while (*a != 0 && LowerLetter(*a) == LowerLetter(*b))
    {
        a++;
        b++;
    }
    return *a == *b;
}

HttpClient *HttpCreate(int bufferSize)
{
    if (bufferSize < kHttpMinimumBuffer) bufferSize = kHttpMinimumBuffer;
    HttpClient *client = (HttpClient *)NetAlloc((int)sizeof(HttpClient));
    if (client == nullptr) return nullptr;
    std::memset(client, 0, sizeof(*client));
    client->Buffer = (char *)NetAlloc(bufferSize + 1);
    client->Connection = client->Buffer != nullptr ? gHttpConnectionLinks.Create() : nullptr;
    if (client->Connection == nullptr)
    {
        FreeMemoryThunk(client->Buffer);
        FreeMemoryThunk(client);
        return nullptr;
    }
    client->BufferSize = bufferSize;
    client->Buffer[0] = 0;
    client->ContentLength = -1;
    return client;
}

void HttpDestroy(HttpClient *client)
{
    if (client == nullptr) return;
    gHttpConnectionLinks.Destroy(client->Connection);
    FreeMemoryThunk(client->Buffer);
    FreeMemoryThunk(client);
}

static void Fail(HttpClient *client)
{
    client->State = HTTP_FAILED;
}

// Closes the connection once the peer is gone or the request failed.
static void CloseConnection(HttpClient *client)
{
    gHttpConnectionLinks.Close(client->Connection);
    client->CloseFlag = 1;
}

static int StartRequest(HttpClient *client, const char *zez, int mode, const char *body)
{
    HttpAddress address;
    if (!HttpSplitAddress(zez, &address))
    {
        Fail(client);
        return -1;
    }
    const bool kept = client->State == HTTP_COMPLETE && client->CloseFlag == 0 && client->Connection != nullptr &&
                      SameHost(address.Host, client->Host) && address.Secure == (client->Secure != 0) &&
                      gHttpConnectionLinks.Status(client->Connection) > 0;
    if (!kept)
    {
        gHttpConnectionLinks.Close(client->Connection);
        client->State = HTTP_IDLE;
    }

    char name[kHttpHostLength + 1];
    HttpHostLine(address, name, (int)sizeof(name));
    const char *keepAlive = client->RequestCount > 1 ? "Connection: Keep-Alive\r\n" : "";
    const int bodyLength = body != nullptr ? (int)std::strlen(body) : 0;
    char header[512];
    const int headerLength =
        std::snprintf(header, sizeof(header),
                      " HTTP/1.0\r\nHost: %s\r\nAccept: */*\r\n%sContent-Length: %d\r\nUser-Agent: Custom/1.0\r\n\r\n", name,
                      keepAlive, bodyLength);
    const int pathLength = (int)std::strlen(address.Path);
    if ((int64_t)client->BufferSize < (int64_t)pathLength + headerLength + bodyLength + 32) return -2;

    const char *verb = body != nullptr ? "POST " : "GET ";
    int n = (int)std::strlen(verb);
    std::memcpy(client->Buffer, verb, (size_t)n);
    std::memcpy(client->Buffer + n, address.Path, (size_t)pathLength);
    n += pathLength;
    std::memcpy(client->Buffer + n, header, (size_t)headerLength);
    n += headerLength;
    if (body != nullptr) std::memcpy(client->Buffer + n, body, (size_t)bodyLength);
    n += bodyLength;
    client->Buffer[n] = 0;
    client->RequestLength = n;
    client->Sent = 0;
    client->RequestCount++;
    client->Mode = body != nullptr ? 3 : mode;
    client->StatusCode = 0;
    client->HeaderLength = 0;
    client->ContentLength = -1;
    client->ReadPosition = client->Fill = client->BodyCount = 0;

    if (kept)
    {
        client->State = HTTP_SENDING;
        HttpPump(client);
        return 0;
    }
    std::strcpy(client->Host, address.Host);
    client->Secure = address.Secure ? 1 : 0;
    client->CloseFlag = 0;
    if (!address.Secure || gHttpConnectionLinks.Open(client->Connection, 1, client->Host, 0, 0) < 0)
    {
        Fail(client);   // only TLS is spoken
        return 0;
    }
    client->State = HTTP_CONNECTING;
    HttpPump(client);
    return 0;
}

int HttpGet(HttpClient *client, const char *zez, int mode)
{
    if (client == nullptr || zez == nullptr) return -1;
    return StartRequest(client, zez, mode, nullptr);
}

int HttpPost(HttpClient *client, const char *zez, const char *body)
{
    if (client == nullptr || zez == nullptr) return -1;
    return StartRequest(client, zez, 3, body != nullptr ? body : "");
}

static void ParseHeader(HttpClient *client)
{
    HttpHeaderFacts facts;
    const int parsed = HttpParseHeader(client->Buffer, client->Fill, false, &facts);
    if (parsed == 0)
    {
        // A header that fills the whole buffer can never complete.
        if (client->Fill >= client->BufferSize) Fail(client);
        return;
    }
    if (parsed < 0)
    {
        Fail(client);
        return;
    }
    client->HeaderLength = facts.HeaderLength;
    client->ReadPosition = facts.HeaderLength;
    client->BodyCount = client->Fill - facts.HeaderLength;
    client->StatusCode = facts.StatusCode;
    client->ContentLength = facts.ContentLength;
    client->CloseFlag = facts.CloseFlag;
    client->State = client->ContentLength >= 0 && client->BodyCount >= client->ContentLength ? HTTP_COMPLETE
                                                                                           : HTTP_READING_BODY;
}

static void ReadBody(HttpClient *client)
{
    while (client->State == HTTP_READING_BODY)
    {
        if (client->Fill > 0 && client->Fill == client->ReadPosition) client->ReadPosition = client->Fill = 0;
        const int room = client->BufferSize - client->Fill;
        if (room <= 0) return;
        const int got = gHttpConnectionLinks.Receive(client->Connection, client->Buffer + client->Fill, room);
        if (got == 0) return;
        if (got == -1)
        {
            if (client->ContentLength >= 0 && client->ContentLength != client->BodyCount)
                Fail(client);
            else
            {
                client->ContentLength = client->BodyCount;
                CloseConnection(client);
                client->State = HTTP_COMPLETE;
            }
            return;
        }
        if (got < 0)
        {
            Fail(client);
            return;
        }
        client->Fill += got;
        client->Buffer[client->Fill] = 0;
        client->BodyCount += got;
        if (client->ContentLength >= 0 && client->BodyCount >= client->ContentLength) client->State = HTTP_COMPLETE;
    }
}

void HttpPump(HttpClient *client)
{
    if (client == nullptr || client->Connection == nullptr) return;
    gHttpConnectionLinks.Pump(client->Connection);
    if (client->State == HTTP_CONNECTING)
    {
        const int status = gHttpConnectionLinks.Status(client->Connection);
        if (status > 0)
            client->State = HTTP_SENDING;
        else if (status < 0)
            Fail(client);
    }
    if (client->State == HTTP_SENDING)
    {
        const int sent = gHttpConnectionLinks.Send(client->Connection, client->Buffer + client->Sent,
                                                   client->RequestLength - client->Sent);
        if (sent < 0)
            Fail(client);
        else
        {
            client->Sent += sent;
            if (client->Sent >= client->RequestLength) client->State = HTTP_WAITING;
        }
    }
    if (client->State == HTTP_WAITING)
    {
        char first[2];
        const int got = gHttpConnectionLinks.Receive(client->Connection, first, 1);
        if (got > 0)
        {
            client->Buffer[0] = first[0];
            client->Buffer[1] = 0;
            client->Fill = 1;
            client->State = HTTP_READING_HEADER;
        }
        else if (got < 0)
            Fail(client);
    }
    if (client->State == HTTP_READING_HEADER)
    {
        const int room = client->BufferSize - client->Fill;
        int got = 0;
        if (room > 0) got = gHttpConnectionLinks.Receive(client->Connection, client->Buffer + client->Fill, room);
        if (got < 0)
            Fail(client);
        else
        {
            client->Fill += got;
            client->Buffer[client->Fill] = 0;
            ParseHeader(client);
        }
    }
    if (client->State == HTTP_READING_BODY) ReadBody(client);
    if (client->State == HTTP_FAILED && gHttpConnectionLinks.Status(client->Connection) >= 0)
        CloseConnection(client);
}

int HttpStatus(HttpClient *client, uint32_t selector)
{
    if (client == nullptr) return -1;
    const bool parsed = client->State == HTTP_READING_BODY || client->State == HTTP_COMPLETE;
    const bool failed = client->State == HTTP_FAILED;
    switch (selector)
    {
    case NET_TAG('d', 'a', 't', 'a'):
        return parsed ? 1 : failed ? -1 : 0;
    case NET_TAG('d', 'o', 'n', 'e'):
        return client->State == HTTP_COMPLETE ? 1 : failed ? -1 : 0;
    case NET_TAG('m', 'o', 'd', 'e'):
        return client->Mode;
    default:
        break;
    }
    if (failed) return -1;
    if (!parsed) return -2;
    switch (selector)
    {
    case NET_TAG('c', 'o', 'd', 'e'):
        return client->StatusCode;
    case NET_TAG('b', 'o', 'd', 'y'):
        return client->ContentLength;
    case NET_TAG('h', 'e', 'a', 'd'):
        return client->HeaderLength;
    default:
        return 0;
    }
}

int HttpRead(HttpClient *client, void *destination, int minimum, int maximum)
{
    if (client == nullptr || client->State == HTTP_FAILED) return -2;
    if (client->State != HTTP_READING_BODY && client->State != HTTP_COMPLETE) return -3;
    return HttpTakeBody(client, HttpPump, HTTP_COMPLETE, HTTP_FAILED, destination, minimum, maximum);
}
