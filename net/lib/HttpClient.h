#pragma once
// A polled HTTP/1.0 client: one request at a time over a secure connection,
// the response (header and body) collected in one buffer and taken out with
// HttpRead. A kept connection carries the next request to the same host.
// Requests go out over TLS only: an address of another scheme is refused when
// the connection would be opened (the request fails). Nothing blocks; the
// owner pumps until the request completes or fails and keeps its own clock.
#include <cstdint>
#include <cstring>

struct SecureConnection;

enum
{
    HTTP_IDLE = 0,
    HTTP_CONNECTING = 1,
    HTTP_SENDING = 2,
    HTTP_WAITING = 3,
    HTTP_READING_HEADER = 4,
    HTTP_READING_BODY = 5,
    HTTP_COMPLETE = 6,
    HTTP_FAILED = 7,
};

enum
{
    kHttpMinimumBuffer = 2048,
    kHttpHostLength = 255,
};

struct HttpClient
{
    SecureConnection *Connection;
    char Host[kHttpHostLength + 1];   // host text (with optional ":port") of the connection last opened
    int32_t Secure;
    int32_t State;
    int32_t Mode;
    int32_t StatusCode;
    int32_t CloseFlag;                // the server asked to close, or closed
    int32_t HeaderLength;
    int32_t ContentLength;            // -1 when the header gave none
    char *Buffer;                     // BufferSize bytes and a terminator
    int32_t BufferSize;
    int32_t ReadPosition;
    int32_t Fill;
    int32_t BodyCount;
    int32_t RequestCount;
    int32_t RequestLength;            // bytes of the request text
    int32_t Sent;                     // bytes of it handed to the connection
};

HttpClient *HttpCreate(int bufferSize);
void HttpDestroy(HttpClient *client);
// 0 started, -1 no host in the address (state failed), -2 the request does not fit the buffer.
int HttpGet(HttpClient *client, const char *zez, int mode);
int HttpPost(HttpClient *client, const char *zez, const char *body);
void HttpPump(HttpClient *client);
int HttpStatus(HttpClient *client, uint32_t selector);
// Bytes copied; 0 not enough yet; -1 end of body; -2 failed; -3 no response yet.
int HttpRead(HttpClient *client, void *destination, int minimum, int maximum);

// The parts of an address: the scheme ("https" only selects TLS), the host
// (at most 255 characters) and the rest as the path. Returns false when the
// host is empty.
struct HttpAddress
{
    bool Secure;
    char Host[kHttpHostLength + 1];
    const char *Path;
};
bool HttpSplitAddress(const char *zez, HttpAddress *out);
// The Host line's value of an address: the host name, with its port when the address names one
// other than the scheme's default (a server on another port may serve several names).
void HttpHostLine(const HttpAddress &address, char *out, int capacity);

// Hands the body bytes held in a response buffer to a reader (the HTTP
// client's and the file fetch's reads). Owner has the fields Buffer,
// BufferSize, ReadPosition, Fill, BodyCount, ContentLength and State. When
// fewer than minimum bytes of room follow the read position, the unread
// bytes move to the front and service runs once. Bytes copied (destination
// may be null); 0 while fewer than minimum are ready and more can come; -1
// once a complete body has been taken; -2 when the service failed.
template <typename Owner, typename Service>
int HttpTakeBody(Owner *o, Service service, int completeState, int failedState, void *destination, int minimum,
                 int maximum)
{
    if (maximum <= 0) return 0;
    if (minimum < 1) minimum = 1;
    if (maximum < minimum) maximum = minimum;
    if (minimum > o->BufferSize) minimum = o->BufferSize;
    if (maximum > o->BufferSize) maximum = o->BufferSize;
    if (o->BufferSize - o->ReadPosition < minimum)
    {
        const int unread = o->Fill - o->ReadPosition;
        std::memmove(o->Buffer, o->Buffer + o->ReadPosition, (size_t)unread);
        o->Fill = unread;
        o->ReadPosition = 0;
        o->Buffer[o->Fill] = 0;
        service(o);
        if (o->State == failedState) return -2;
    }
    int available = o->Fill - o->ReadPosition;
    if (available > maximum) available = maximum;
    if (available <= 0 && o->State == completeState) return -1;
    if (available > 0 && (available >= minimum || o->BodyCount == o->ContentLength))
    {
        if (destination != nullptr) std::memcpy(destination, o->Buffer + o->ReadPosition, (size_t)available);
        o->ReadPosition += available;
        return available;
    }
    return 0;
}

// What a response header says (shared with the file fetch). caseless: the
// field names are matched without regard to letter case.
struct HttpHeaderFacts
{
    int32_t HeaderLength;   // 0 while the blank line is missing
    int32_t StatusCode;
    int32_t ContentLength;
    int32_t CloseFlag;
    uint32_t Date;          // Last-Modified, seconds since 1970 (caseless reading only)
};
// Reads the held bytes (NUL-terminated at fill). Returns 1 with the facts
// filled, 0 when the header is not complete yet, -1 when it does not begin
// with "HTTP".
int HttpParseHeader(const char *bytes, int fill, bool caseless, HttpHeaderFacts *out);
