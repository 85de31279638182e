/*
 * Checks the fetch object built for one address: its retries, the header facts it extracts and its
 * refusal of addresses that are not secure. Each test creates a fetch and, where a server is
 * involved, calls HttpFetchService and the peer's Step by turns until the state is complete or
 * failed. The fixture supplies the peer and the address, while each test creates and destroys its
 * own fetch.
 */
#include "HttpTestPeer.h"

#include "net/lib/HttpClient.h"
#include "net/lib/HttpFetch.h"
#include "net/lib/SecureConnection.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// These are the two final states. The service loops stop on either one, so the test must still
// check which it was.
bool Finished(const HttpFetch *fetch)
{
    return fetch->State == HTTP_FETCH_COMPLETE || fetch->State == HTTP_FETCH_FAILED;
}

struct HttpFetchLink : testing::Test
{
    HttpTestPeer Peer;
    std::string Address;
    void SetUp() override
    {
        ASSERT_TRUE(Peer.Serve(&Address));
        Address += "/news.txt";
    }
};
}

TEST_F(HttpFetchLink, AServerThatClosesWithoutAnsweringCostsAnAttemptEachTime)
{
    // The third argument is the number of further attempts after the first, so 2 allows three
    // connections.
    HttpFetch *fetch = HttpFetchCreate(Address.c_str(), HTTP_FETCH_BODY, 2, 0);
    ASSERT_NE(fetch, nullptr);
    std::string attemptsSeen;
    for (int i = 0; i < 2500 && !Finished(fetch); i++)
    {
        HttpFetchService(fetch);
        // A true result means a request has come in, so its text can be taken and compared at
        // once.
        if (Peer.Step())
        {
            EXPECT_EQ(Peer.TakeRequest(), "GET /news.txt HTTP/1.0\r\nHost: localhost:" + std::to_string(Peer.Peer.Port) +
                                              "\r\nAccept: */*\r\nUser-Agent: Custom/1.0\r\n\r\n");
            // The count is noted while each request is being served. It has already been lowered
            // for the attempt under way: 1, then 0, then -1 on the last, whose loss makes the
            // fetch fail.
            attemptsSeen += std::to_string(fetch->AttemptsLeft) + " ";
            Peer.Drop();
        }
        PlatformSleep(2);
    }
    EXPECT_EQ(fetch->State, HTTP_FETCH_FAILED);
    EXPECT_EQ(attemptsSeen, "1 0 -1 ");   // the first connection and two more
    EXPECT_EQ(Peer.Peer.Accepted, 3);
    HttpFetchDestroy(fetch);
}

TEST_F(HttpFetchLink, TheHeaderFactsAreReadWhateverTheCaseAndTimeZone)
{
    struct Case
    {
        const char *Name;
        std::string Answer;
        bool CloseAfter;
        int ContentLength;
        uint32_t Date;
    };
    // Both date forms name the same second, 784111777, with the two-digit year 94 read as 1994.
    // Without a length the count of bytes received is reported instead, 7 for "seven b", and a
    // missing date gives 0.
    const Case cases[] = {
        {"lower-case length", "HTTP/1.0 200 OK\r\ncontent-length: 4\r\nlast-modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\nnews",
         false, 4, 784111777u},
        {"no length", "HTTP/1.0 200 OK\r\nLast-Modified: Sunday, 06-Nov-94 08:49:37 GMT\r\n\r\nseven b", true, 7,
         784111777u},
        {"no date", "HTTP/1.0 200 OK\r\nCONTENT-LENGTH: 2\r\n\r\nok", false, 2, 0u},
    };
    const char *savedZone = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the
    // pointer serves just to tell whether TZ was set.
    const std::string saved = savedZone != nullptr ? savedZone : "";
    // New York is five hours behind GMT on that date, so a conversion through local time would be
    // 18000 seconds off in the second round.
    for (const char *zone : {"UTC", "America/New_York"})
        for (const Case &c : cases)
        {
            SCOPED_TRACE(testing::Message() << zone << ": " << c.Name);
            setenv("TZ", zone, 1);
            tzset();
            HttpFetch *fetch = HttpFetchCreate(Address.c_str(), HTTP_FETCH_BODY, 0, 0);
            ASSERT_NE(fetch, nullptr);
            bool answered = false;
            for (int i = 0; i < 2500 && !Finished(fetch); i++)
            {
                HttpFetchService(fetch);
                // Step comes first in the condition so that the peer keeps running after the
                // answer has been written.
                if (Peer.Step() && !answered)
                {
                    Peer.Write(c.Answer);
                    // With no length given, the close is what marks the end of the body.
                    if (c.CloseAfter) Peer.Drop();
                    answered = true;
                }
                PlatformSleep(2);
            }
            EXPECT_EQ(fetch->State, HTTP_FETCH_COMPLETE);
            EXPECT_EQ(fetch->StatusCode, 200);
            EXPECT_EQ(fetch->ContentLength, c.ContentLength);
            EXPECT_EQ(fetch->BodyCount, c.ContentLength);
            EXPECT_EQ(fetch->Date, c.Date);
            HttpFetchDestroy(fetch);
            Peer.Drop();
        }
    // An unset TZ and an empty one can mean different zones, so a variable that was not set before
    // is removed again.
    if (savedZone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(HttpFetch, OnlySecureAddressesAreFetched)
{
    // The rows fail for different reasons: a plain scheme, a scheme in capitals and a secure
    // address without a host.
    for (const char *address : {"http://localhost/news.txt", "HTTPS://localhost/x", "https:///x"})
    {
        SCOPED_TRACE(address);
        HttpFetch *fetch = HttpFetchCreate(address, HTTP_FETCH_BODY, 3, 0);
        ASSERT_NE(fetch, nullptr);
        // Creation still returns an object, already failed, which the caller has to destroy.
        // Servicing it must not revive it.
        EXPECT_EQ(fetch->State, HTTP_FETCH_FAILED);
        HttpFetchService(fetch);
        EXPECT_EQ(fetch->State, HTTP_FETCH_FAILED);
        HttpFetchDestroy(fetch);
    }
}
