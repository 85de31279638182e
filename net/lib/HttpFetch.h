#pragma once
// One file fetched with HTTP/1.0 GET over the secure connection, polled:
// the owner calls HttpFetchService every frame and follows it with
// HttpFetchQuery and HttpFetchRead (net/lobby/HttpFetchStatus.h). A
// connection that fails, or that the server closes before answering, is
// tried again while attempts are left. The header's status code,
// Content-Length, Last-Modified and "Connection: close" are kept.
#include <cstdint>

struct SecureConnection;

enum
{
    HTTP_FETCH_CONNECT = 1,
    HTTP_FETCH_CONNECTING = 2,
    HTTP_FETCH_SEND = 3,
    HTTP_FETCH_WAITING = 4,
    HTTP_FETCH_READING_HEADER = 5,
    HTTP_FETCH_READING_BODY = 6,
    HTTP_FETCH_COMPLETE = 7,
    HTTP_FETCH_FAILED = 8,
};

// Modes.
enum
{
    HTTP_FETCH_HEADER_ONLY = 1,
    HTTP_FETCH_KEEP_HEADER = 2,
    HTTP_FETCH_BODY = 3,
    HTTP_FETCH_DISCARD_SURPLUS = 4,
};

enum
{
    kHttpFetchConnectMs = 30000,
    kHttpFetchMinimumBuffer = 1024,
};

struct HttpFetch
{
    SecureConnection *Connection;
    char Host[256];           // host text with optional ":port"
    int32_t State;
    int32_t Mode;
    int32_t StatusCode;
    uint32_t Date;            // Last-Modified, seconds since 1970; 0 when absent
    int32_t CloseFlag;
    int32_t HeaderLength;
    int32_t ContentLength;    // -1 when absent
    char *Buffer;             // BufferSize bytes and a terminator: the request, then the answer
    int32_t BufferSize;
    int32_t ReadPosition;
    int32_t Fill;
    int32_t BodyCount;
    int32_t AttemptsLeft;     // further connection attempts allowed
    uint32_t ConnectDeadline;
    int32_t RequestLength;
    int32_t Sent;
};

// A fetch of an "https://host[:port]/path" address in state connect, with
// the GET request in its buffer. Another scheme, or no host, gives a fetch
// that has already failed (only TLS is spoken). Null when memory is short or
// the request does not fit the buffer.
HttpFetch *HttpFetchCreate(const char *zez, int mode, int attempts, int bufferSize);
void HttpFetchService(HttpFetch *fetch);
int HttpFetchClose(HttpFetch *fetch);
void HttpFetchDestroy(HttpFetch *fetch);
