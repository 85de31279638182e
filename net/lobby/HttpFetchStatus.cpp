#include "net/lobby/HttpFetchStatus.h"

#include "net/lib/HttpFetch.h"
#include "net/lib/NetSocket.h"

#include <cstring>

static bool HeaderIn(const HttpFetch *fetch)
{
    return fetch->State == HTTP_FETCH_READING_BODY || fetch->State == HTTP_FETCH_COMPLETE;
}

int HttpFetchQuery(HttpFetch *fetch, uint32_t selector)
{
    if (fetch == nullptr) return -1;
    const bool failed = fetch->State == HTTP_FETCH_FAILED;
    switch (selector)
    {
    case NET_TAG('d', 'o', 'n', 'e'):
        return fetch->State == HTTP_FETCH_COMPLETE ? 1 : failed ? -1 : 0;
    case NET_TAG('d', 'a', 't', 'a'):
        return HeaderIn(fetch) ? 1 : failed ? -1 : 0;
    case NET_TAG('m', 'o', 'd', 'e'):
        return fetch->Mode;
    default:
        break;
    }
    if (failed) return -1;
    if (!HeaderIn(fetch)) return -2;
    switch (selector)
    {
    case NET_TAG('b', 'o', 'd', 'y'):
        return fetch->ContentLength;
    case NET_TAG('c', 'o', 'd', 'e'):
        return fetch->StatusCode;
    case NET_TAG('d', 'a', 't', 'e'):
        return (int)fetch->Date;
    case NET_TAG('h', 'e', 'a', 'd'):
        return fetch->HeaderLength;
    default:
        return 0;
    }
}

int HttpFetchRead(HttpFetch *fetch, void *destination, int minimum, int maximum)
{
    if (fetch == nullptr || fetch->State == HTTP_FETCH_FAILED) return -2;
    if (!HeaderIn(fetch)) return -3;
    if (fetch->Mode == HTTP_FETCH_HEADER_ONLY) return -4;
    if (maximum <= 0) return 0;
    if (minimum < 1) minimum = 1;
    if (maximum < minimum) maximum = minimum;
    if (minimum > fetch->BufferSize) minimum = fetch->BufferSize;
    if (maximum > fetch->BufferSize) maximum = fetch->BufferSize;
    if (fetch->BufferSize - fetch->ReadPosition < minimum)
    {
        const int unread = fetch->Fill - fetch->ReadPosition;
        std::memmove(fetch->Buffer, fetch->Buffer + fetch->ReadPosition, (size_t)unread);
        fetch->Fill = unread;
        fetch->ReadPosition = 0;
        fetch->Buffer[fetch->Fill] = 0;
        HttpFetchService(fetch);
        if (fetch->State == HTTP_FETCH_FAILED) return -2;
    }
    int available = fetch->Fill - fetch->ReadPosition;
    if (available > maximum) available = maximum;
    if (available <= 0 && fetch->State == HTTP_FETCH_COMPLETE) return -1;
    if (available > 0 && (available >= minimum || fetch->BodyCount == fetch->ContentLength))
    {
        if (destination != nullptr) std::memcpy(destination, fetch->Buffer + fetch->ReadPosition, (size_t)available);
        fetch->ReadPosition += available;
        return available;
    }
    return 0;
}
