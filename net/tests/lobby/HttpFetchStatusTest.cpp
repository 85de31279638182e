/*
 * Runs the HTTP fetch against a scripted server, so each test decides which bytes arrive, in what
 * pieces and when the connection closes. A test starts a fetch, fills gPieces, lets
 * HttpFetchService take the pieces through FakeReceive, then checks what HttpFetchQuery and
 * HttpFetchRead answer. The queue and the closed flag are globals shared by the tests, so SetUp
 * clears them before a fetch exists, and TearDown destroys the fetch before the links are reset.
 */
#include "net/lib/HttpConnectionLinks.h"
#include "net/lib/HttpFetch.h"
#include "net/lib/NetSocket.h"
#include "net/lib/SecureConnection.h"
#include "net/lobby/HttpFetchStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace
{
// A server played from a queue: each receive takes the front piece; an empty
// queue means nothing has come yet, and a closed one reads -1.
std::deque<std::string> gPieces;
// Looked at only when the queue is empty: pieces still queued are delivered before the close
// shows.
bool gClosed;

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
    return 1;
}
int FakeSend(SecureConnection *, const void *, int length)
{
    return length;
}
// One call never joins two pieces, and a piece larger than size stays at the front with its rest:
// of "0123456789" a size of 4 takes "0123" and leaves "456789".
int FakeReceive(SecureConnection *, void *buffer, int size)
{
    if (gPieces.empty()) return gClosed ? -1 : 0;
    std::string &front = gPieces.front();
    const int n = std::min(size, (int)front.size());
    std::memcpy(buffer, front.data(), (size_t)n);
    front.erase(0, (size_t)n);
    if (front.empty()) gPieces.pop_front();
    return n;
}

struct HttpFetchStatus : testing::Test
{
    HttpFetch *Fetch = nullptr;
    void SetUp() override
    {
        gPieces.clear();
        gClosed = false;
        // Create and destroy stay the library's own, so the fetch still holds a connection object;
        // the other six entries are the fakes.
        gHttpConnectionLinks = {SecureConnectionCreate, SecureConnectionDestroy, FakeOpen, FakeClose,
                                FakePump,               FakeStatus,              FakeSend, FakeReceive};
    }
    void TearDown() override
    {
        HttpFetchDestroy(Fetch);
        HttpResetConnectionLinks();
    }
    void Start(int mode)
    {
        Fetch = HttpFetchCreate("https://news.example/n.txt", mode, 0, 0);
        ASSERT_NE(Fetch, nullptr);
    }
    void Serve(int passes = 8)
    {
        for (int i = 0; i < passes; i++) HttpFetchService(Fetch);
    }
};

const uint32_t kDone = NET_TAG('d', 'o', 'n', 'e');
const uint32_t kCode = NET_TAG('c', 'o', 'd', 'e');
}

TEST_F(HttpFetchStatus, TheHeaderOnlyModeIsDoneWithTheHeaderAndReadsNothing)
{
    Start(HTTP_FETCH_HEADER_ONLY);
    gPieces = {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome of the body"};
    Serve();
    EXPECT_EQ(HttpFetchQuery(Fetch, kDone), 1);
    EXPECT_EQ(HttpFetchQuery(Fetch, NET_TAG('m', 'o', 'd', 'e')), HTTP_FETCH_HEADER_ONLY);
    EXPECT_EQ(HttpFetchQuery(Fetch, NET_TAG('b', 'o', 'd', 'y')), 100);
    char bytes[64];
    // Each state has its own read code in these tests: -4 for the header-only mode, -3 before the
    // header, -2 after a failure, -1 past the last byte.
    for (int minimum : {1, 16}) EXPECT_EQ(HttpFetchRead(Fetch, bytes, minimum, 64), -4);
}

TEST_F(HttpFetchStatus, AShortReadWaitsForTheMinimumUntilTheBodyIsWhole)
{
    struct Case
    {
        const char *Name;
        const char *Header;
        bool Closed;
        int First;   // the read of minimum 16 with ten bytes held
    };
    // Ten bytes are fewer than the minimum of 16, so they come out only if the body is known to be
    // whole: by the announced length (10 of 10) or, with none announced, by the close.
    const Case cases[] = {
        {"20 announced", "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n", false, 0},
        {"10 announced", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n", false, 10},
        {"none announced, open", "HTTP/1.0 200 OK\r\n\r\n", false, 0},
        {"none announced, closed", "HTTP/1.0 200 OK\r\n\r\n", true, 10},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The last case's fetch must go before Start overwrites the pointer.
        HttpFetchDestroy(Fetch);
        Start(HTTP_FETCH_BODY);
        gPieces = {c.Header, "0123456789"};
        gClosed = c.Closed;
        Serve();
        EXPECT_EQ(HttpFetchQuery(Fetch, NET_TAG('d', 'a', 't', 'a')), 1);
        char bytes[64] = {};
        EXPECT_EQ(HttpFetchRead(Fetch, bytes, 16, 64), c.First);
        if (c.First == 0)
        {
            EXPECT_EQ(HttpFetchQuery(Fetch, kDone), 0);
            gPieces = {"abcdefghij"};
            gClosed = true;
            Serve();
            EXPECT_EQ(HttpFetchQuery(Fetch, kDone), 1);
            // All 20 bytes come from the first one on, so the earlier read that returned 0 took
            // nothing out of the buffer.
            EXPECT_EQ(HttpFetchRead(Fetch, bytes, 16, 64), 20);
            EXPECT_EQ(std::string(bytes, 20), "0123456789abcdefghij");
        }
        else
        {
            EXPECT_EQ(std::string(bytes, 10), "0123456789");
        }
        EXPECT_EQ(HttpFetchRead(Fetch, bytes, 1, 64), -1);   // after the last bytes
        EXPECT_EQ(HttpFetchRead(Fetch, bytes, 1, 64), -1);
    }
}

TEST_F(HttpFetchStatus, QueriesBeforeTheHeaderAndAfterAFailure)
{
    Start(HTTP_FETCH_BODY);
    gPieces = {"HTTP/1.0 2"};
    Serve();
    char bytes[8];
    for (uint32_t selector : {kCode, NET_TAG('b', 'o', 'd', 'y'), NET_TAG('d', 'a', 't', 'e'), NET_TAG('x', 'y', 'z', 'w')})
        EXPECT_EQ(HttpFetchQuery(Fetch, selector), -2);
    EXPECT_EQ(HttpFetchQuery(Fetch, kDone), 0);
    EXPECT_EQ(HttpFetchRead(Fetch, bytes, 1, 8), -3);
    // Joins the held "HTTP/1.0 2" to give "HTTP/1.0 200 OK", so the header parses only if the cut
    // part was kept.
    gPieces = {"00 OK\r\nContent-Length: 20\r\n\r\nonly ten!!"};
    gClosed = true;   // ten of twenty, then the close
    Serve();
    EXPECT_EQ(HttpFetchQuery(Fetch, kDone), -1);
    for (uint32_t selector : {kCode, NET_TAG('b', 'o', 'd', 'y'), NET_TAG('h', 'e', 'a', 'd'), NET_TAG('x', 'y', 'z', 'w')})
        EXPECT_EQ(HttpFetchQuery(Fetch, selector), -1);
    // The ten bytes that did arrive are not handed out once the fetch has failed.
    EXPECT_EQ(HttpFetchRead(Fetch, bytes, 1, 8), -2);
}

TEST_F(HttpFetchStatus, AReaderMakesRoomWhenTheBufferIsFull)
{
    Start(HTTP_FETCH_BODY);
    const std::string body(3000, 'b');
    gPieces = {"HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n", body};
    gClosed = false;
    Serve();
    std::string got;
    char bytes[700];
    for (int i = 0; i < 100; i++)
    {
        // If each read took the full 700, four would leave 200, below the minimum of 600; that
        // rest still comes out because the announced 3000 have arrived.
        const int n = HttpFetchRead(Fetch, bytes, 600, (int)sizeof(bytes));
        if (n > 0) got.append(bytes, (size_t)n);
        if (n < 0) break;
        Serve(1);
    }
    EXPECT_EQ(got, body);
    // The header's length with its blank line: 17 for the status line, 22 for Content-Length, 2
    // for the last line end.
    EXPECT_EQ(HttpFetchQuery(Fetch, NET_TAG('h', 'e', 'a', 'd')), 41);
}
