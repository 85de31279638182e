/*
 * Answers questions about an HttpFetch and hands out its body bytes, judging both by the fetch's
 * State. HttpFetchQuery and HttpFetchRead share HeaderIn, which tells whether the header values
 * can be used yet.
 */
#include "net/lobby/HttpFetchStatus.h"

#include "net/lib/HttpClient.h"
#include "net/lib/HttpFetch.h"
#include "net/lib/NetSocket.h"


static bool HeaderIn(const HttpFetch *fetch)
{
    return fetch->State == HTTP_FETCH_READING_BODY || fetch->State == HTTP_FETCH_COMPLETE;
}

int HttpFetchQuery(HttpFetch *fetch, uint32_t selector)
{
    if (fetch == nullptr) return -1;
    const bool failed = fetch->State == HTTP_FETCH_FAILED;
    // These selectors have an answer in each state, so they come before the failure and header
    // checks; the mode is given even for a failed fetch.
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
    // This test comes after the state checks, so a header-only fetch still reports a failure or a
    // missing header first.
    if (fetch->Mode == HTTP_FETCH_HEADER_ONLY) return -4;
    return HttpTakeBody(fetch, HttpFetchService, HTTP_FETCH_COMPLETE, HTTP_FETCH_FAILED, destination, minimum, maximum);
}
