/*
 * Checks the HTTP client against a TLS server driven from the same test: the requests it sends,
 * where it ends a body, when it reuses a connection and how it reports failure. Most exchanges run
 * through Drive, which advances client and peer by turns until a condition holds. A typical one
 * starts with HttpGet, takes the request from the peer, writes a canned answer, waits for
 * HttpStatus to leave 0 and drains the body with HttpRead. The certificate authority file is set
 * by a call that names no client, so it is state shared between tests.
 */
#include "HttpTestPeer.h"
#include "MemoryTape.h"

#include "net/lib/HttpClient.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"
#include "net/lib/SecureConnection.h"

#include "platform/Thread.h"

#include "base/core/tests/AlertCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// Pumps the client and steps the peer until the predicate holds or about 5 s passed.
template <typename Until> bool Drive(HttpClient *client, HttpTestPeer *peer, Until until)
{
    // 2500 turns with a 2 ms sleep give the 5 s; the real bound is longer when the calls
    // themselves take time.
    for (int i = 0; i < 2500; i++)
    {
        // The client moves first, then the peer, and the predicate sees the state after both. A
        // handshake or an answer needs several such turns, so a test that waits for bytes has to
        // keep both calls going.
        HttpPump(client);
        peer->Step();
        if (until()) return true;
        PlatformSleep(2);
    }
    return false;
}

// The request the peer receives (gathered within the bound), or empty.
std::string ReceiveRequest(HttpClient *client, HttpTestPeer *peer)
{
    // Waits just for the blank line that ends the header. A posted body may arrive later and stays
    // in In, where the caller has to wait for it and clear it. A timeout is not reported here, so
    // callers check the returned text.
    Drive(client, peer, [&] { return peer->In.find("\r\n\r\n") != std::string::npos; });
    return peer->TakeRequest();
}

// Reads the whole body through HttpRead until the end (-1) or a failure.
std::string ReadBody(HttpClient *client, HttpTestPeer *peer, int *last)
{
    std::string body;
    *last = 0;
    // Once the response has ended or failed, the last result tells the two apart, which the text
    // cannot do since both may leave it empty. On a timeout *last keeps a count of 0 or more and
    // so matches neither -1 nor -2.
    Drive(client, peer, [&] {
        char bytes[512];
        const int n = HttpRead(client, bytes, 1, sizeof(bytes));
        // The element size passed is 1, so the result is a byte count. A 0 means nothing is ready
        // yet and the loop goes on.
        if (n > 0) body.append(bytes, (size_t)n);
        *last = n;
        return n == -1 || n == -2;
    });
    return body;
}

// Gives each test its own listening peer and one client. Base is filled by Serve and holds the
// address up to the port, so tests append a path to it. TearDown runs before the members are
// destroyed, so the client is gone before the peer is.
struct HttpClientLink : testing::Test
{
    HttpTestPeer Peer;
    HttpClient *Client = nullptr;
    std::string Base;

    void SetUp() override
    {
        ASSERT_TRUE(Peer.Serve(&Base));
        // The argument is the buffer size, and a value below kHttpMinimumBuffer is raised to it.
        Client = HttpCreate(0);
        ASSERT_NE(Client, nullptr);
    }
    void TearDown() override { HttpDestroy(Client); }
};

// The tag picks which fact HttpStatus returns. For this one it is 0 while the request runs, 1 once
// the response is complete and -1 after a failure.
const uint32_t kDone = NET_TAG('d', 'o', 'n', 'e');
}

TEST(HttpAddress, TheSchemeHostAndPathAreSplitAsWritten)
{
    struct Case
    {
        const char *Zez;
        bool Valid;
        bool Secure;
        const char *Host;
        const char *Path;
    };
    // Schemes are matched in lower case: in the third row HTTPS: is not taken as one, so the host
    // runs to the first slash and is "HTTPS:" itself, leaving "//example.org/p" as the path. A
    // question mark ends the host as a slash does, leading spaces are skipped and a port stays
    // part of Host.
    const Case cases[] = {
        {"https://example.org:8443/a/b?c=1", true, true, "example.org:8443", "/a/b?c=1"},
        {"  example.org/news", true, false, "example.org", "/news"},
        {"HTTPS://example.org/p", true, false, "HTTPS:", "//example.org/p"},
        {"http://example.org?q", true, false, "example.org", "?q"},
        {"ftp://example.org/", true, false, "example.org", "/"},
        {"https:///p", false, true, "", "/p"},
        {"", false, false, "", ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Zez);
        HttpAddress address;
        EXPECT_EQ(HttpSplitAddress(c.Zez, &address), c.Valid);
        EXPECT_EQ(address.Secure, c.Secure);
        EXPECT_STREQ(address.Host, c.Host);
        EXPECT_STREQ(address.Path, c.Path);
    }
}

// The Host line names the peer's port (the test peer listens on a port of its own).
TEST_F(HttpClientLink, RequestsAreSentExactlyAndTheThirdAsksToKeepTheConnection)
{
    const std::string host = "Host: localhost:" + std::to_string(Peer.Peer.Port) + "\r\n";
    // The whole text is compared, so the order of the header lines counts as well. The first two
    // requests carry no Connection line, while the third and fourth do.
    const std::string expected[] = {
        "GET /p HTTP/1.0\r\n" + host + "Accept: */*\r\nContent-Length: 0\r\nUser-Agent: Custom/1.0\r\n\r\n",
        "POST /form HTTP/1.0\r\n" + host + "Accept: */*\r\nContent-Length: 5\r\nUser-Agent: Custom/1.0\r\n\r\n",
        "GET /p HTTP/1.0\r\n" + host + "Accept: */*\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n"
        "User-Agent: Custom/1.0\r\n\r\n",
        "GET /p HTTP/1.0\r\n" + host + "Accept: */*\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n"
        "User-Agent: Custom/1.0\r\n\r\n",
    };
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        const int started = i == 1 ? HttpPost(Client, (Base + "/form").c_str(), "A=1\nB") : HttpGet(Client, (Base + "/p").c_str(), 3);
        ASSERT_EQ(started, 0);
        EXPECT_EQ(ReceiveRequest(Client, &Peer), expected[i]);
        if (i == 1)
        {
            // The header's end does not prove that the body has arrived, so its 5 bytes are
            // awaited separately: A, =, 1, the line feed and B.
            ASSERT_TRUE(Drive(Client, &Peer, [&] { return Peer.In.size() >= 5; }));
            EXPECT_EQ(Peer.In, "A=1\nB");
            // TakeRequest left these bytes in place; without clearing them they would stand before
            // the next request and spoil its comparison.
            Peer.In.clear();
        }
        // The length lets the client finish without a close, which keeps the link open for the
        // next round.
        Peer.Write("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
        ASSERT_TRUE(Drive(Client, &Peer, [&] { return HttpStatus(Client, kDone) != 0; }));
        EXPECT_EQ(HttpStatus(Client, kDone), 1);
        int last;
        EXPECT_EQ(ReadBody(Client, &Peer, &last), "ok");
        EXPECT_EQ(last, -1);
    }
    EXPECT_EQ(Peer.Peer.Accepted, 1);   // one connection carried all four
}

TEST_F(HttpClientLink, TheBodyEndsAtItsLengthOrAtTheCloseAndAShortBodyFails)
{
    struct Case
    {
        const char *Name;
        std::string Response;
        bool CloseAfter;
        int Done;
        const char *Body;
    };
    // The third row promises 20 bytes and delivers 10 before the close. It must fail, and the 10
    // bytes that did arrive are not handed out. The last row fails on its first line, with no
    // close needed.
    const Case cases[] = {
        {"length, link kept", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 1, "hello"},
        {"no length, closed", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nuntil the end", true, 1, "until the end"},
        {"10 of 20, closed", "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n0123456789", true, -1, ""},
        {"no HTTP word", "SMTP/1.0 200 OK\r\n\r\n", false, -1, ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(HttpGet(Client, (Base + "/b").c_str(), 3), 0);
        ASSERT_FALSE(ReceiveRequest(Client, &Peer).empty());
        Peer.Write(c.Response);
        // Without the close, a response without its length never completes.
        if (!c.CloseAfter)
        {
            ASSERT_TRUE(Drive(Client, &Peer, [&] { return HttpStatus(Client, kDone) != 0; }));
        }
        else
        {
            // Waits until the whole answer sits in the client's buffer. The status of 0 checked
            // next then means that the client is waiting for the end, not that bytes are still
            // under way.
            Drive(Client, &Peer, [&] { return Client->Fill >= (int)c.Response.size(); });
            EXPECT_EQ(HttpStatus(Client, kDone), 0);
            Peer.Drop();
            ASSERT_TRUE(Drive(Client, &Peer, [&] { return HttpStatus(Client, kDone) != 0; }));
        }
        EXPECT_EQ(HttpStatus(Client, kDone), c.Done);
        int last;
        EXPECT_EQ(ReadBody(Client, &Peer, &last), c.Body);
        EXPECT_EQ(last, c.Done == 1 ? -1 : -2);
        // This tag gives the body's size in bytes, 5 for "hello", and it still holds after the
        // body has been read.
        if (c.Done == 1) { EXPECT_EQ(HttpStatus(Client, NET_TAG('b', 'o', 'd', 'y')), (int)std::string(c.Body).size()); }
        EXPECT_EQ(HttpStatus(Client, NET_TAG('c', 'o', 'd', 'e')), c.Done == 1 ? 200 : -1);
        // After a failure or a close the server's end is dropped too, so the next case starts on a
        // fresh connection.
        if (c.Done != 1 || c.CloseAfter) Peer.Drop();   // a kept link carries the next case
    }
}

TEST_F(HttpClientLink, AKeptConnectionIsReusedOnlyForTheSameHostWhileTheServerKeepsIt)
{
    struct Step
    {
        const char *Host;
        const char *Closing;   // header line of the answer
        int Accepted;          // links the server has taken once the request is in
        bool ServerDrops;      // the server closes its end after answering
    };
    // Accepted is a running total. Steps one and two share link 1; the announced close forces link
    // 2 for step three. The server then drops that link without notice, and the change of host
    // opens link 3, which step five reuses.
    const Step steps[] = {
        {"localhost", "", 1, false},
        {"LOCALHOST", "Connection: close\r\n", 1, true},   // the same host, letters in either case
        {"localhost", "", 2, true},                        // the server had asked to close
        {"127.0.0.1", "", 3, false},                       // another host (a kept link would now fail)
        {"127.0.0.1", "", 3, false},
    };
    for (const Step &s : steps)
    {
        SCOPED_TRACE(s.Host);
        // Both host names lead to the same listener, so the host text alone decides whether a kept
        // link may serve the request.
        const std::string zez = std::string("https://") + s.Host + ":" + std::to_string(Peer.Peer.Port) + "/k";
        ASSERT_EQ(HttpGet(Client, zez.c_str(), 3), 0);
        ASSERT_FALSE(ReceiveRequest(Client, &Peer).empty());
        EXPECT_EQ(Peer.Peer.Accepted, s.Accepted);
        Peer.Write(std::string("HTTP/1.0 200 OK\r\n") + s.Closing + "Content-Length: 1\r\n\r\nx");
        ASSERT_TRUE(Drive(Client, &Peer, [&] { return HttpStatus(Client, kDone) != 0; }));
        EXPECT_EQ(HttpStatus(Client, kDone), 1);
        if (s.ServerDrops) Peer.Drop();
    }
}

TEST_F(HttpClientLink, AHeaderLongerThanTheBufferFails)
{
    ASSERT_EQ(HttpGet(Client, (Base + "/h").c_str(), 3), 0);
    ASSERT_FALSE(ReceiveRequest(Client, &Peer).empty());
    // The single header line is twice the minimum buffer size, so the blank line that ends the
    // header cannot fit and the body is never reached.
    Peer.Write("HTTP/1.0 200 OK\r\nX-Long: " + std::string(2 * kHttpMinimumBuffer, 'a') + "\r\n\r\nbody");
    ASSERT_TRUE(Drive(Client, &Peer, [&] { return HttpStatus(Client, kDone) != 0; }));
    EXPECT_EQ(HttpStatus(Client, kDone), -1);
    EXPECT_EQ(HttpStatus(Client, NET_TAG('d', 'a', 't', 'a')), -1);
}

// An authority file that is missing, empty or damaged is named with OpenSSL's reason when a
// secure link opens, once per file; the good file opens without a word.
TEST(SecureAuthority, AFileThatCannotBeLoadedIsNamedOnce)
{
    const std::string folder = testing::TempDir();
    const std::string empty = folder + "/vx-authority-empty.pem", damaged = folder + "/vx-authority-damaged.pem";
    for (const std::string *path : {&empty, &damaged})
    {
        FILE *f = std::fopen(path->c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The certificate markers are in place but the text between them does not decode, so this
        // file fails differently from the empty one.
        if (path == &damaged) std::fputs("-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n", f);
        std::fclose(f);
    }
    struct Case
    {
        std::string Path;
        bool Said;
    };
    const Case cases[] = {
        {folder + "/vx-authority-missing.pem", true},
        {empty, true},
        {damaged, true},
        {TestTlsKit().AuthorityFile, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Path);
        // Setting a path succeeds even for a missing file, because loading waits until a secure
        // link opens.
        ASSERT_EQ(SecureSetAuthorityFile(c.Path.c_str()), 0);
        AlertCapture alerts;
        // The second connection shows that the alert is not repeated for the same path. Each is
        // destroyed right after opening, so no server has to answer.
        for (int i = 0; i < 2; i++)
        {
            SecureConnection *connection = SecureConnectionCreate();
            ASSERT_EQ(SecureConnectionOpen(connection, 1, "127.0.0.1:9", 0, 0), 0);
            SecureConnectionDestroy(connection);
        }
        const std::string line = "the certificate authority file \"" + c.Path + "\" could not be loaded (";
        const size_t at = alerts.Get().find(line);
        EXPECT_EQ(at != std::string::npos, c.Said) << alerts.Get();
        if (at != std::string::npos)
        {
            EXPECT_EQ(alerts.Get().find(line, at + 1), std::string::npos) << "said once";
        }
    }
    std::remove(empty.c_str());
    std::remove(damaged.c_str());
}

TEST(HttpClient, ServersOutsideTheAuthorityOrNamedOtherwiseAndPlainAddressesFail)
{
    ASSERT_EQ(SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()), 0);
    struct Case
    {
        const char *Name;
        X509 *Certificate;
        const char *Scheme;
        int Accepted;   // links the server sees
    };
    const TlsKit &kit = TestTlsKit();
    const Case cases[] = {
        {"another host", kit.OtherHost, "https://", 1},
        {"another authority", kit.FromOtherAuthority, "https://", 1},
        {"plain http", kit.Good, "http://", 0},
        {"scheme in capitals", kit.Good, "HTTPS://", 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        HttpTestPeer peer;
        ASSERT_TRUE(peer.Listen(c.Certificate));
        HttpClient *client = HttpCreate(4096);
        const std::string zez = std::string(c.Scheme) + "localhost:" + std::to_string(peer.Peer.Port) + "/s";
        // A plain address is still accepted here with 0; the refusal shows up later as a status of
        // -1. Addresses without a host are refused by the call itself.
        ASSERT_EQ(HttpGet(client, zez.c_str(), 3), 0);
        ASSERT_TRUE(Drive(client, &peer, [&] { return HttpStatus(client, kDone) != 0; }));
        EXPECT_EQ(HttpStatus(client, kDone), -1);
        // A failed request returns -2 without writing anything, so even a null buffer is allowed
        // here.
        EXPECT_EQ(HttpRead(client, nullptr, 1, 16), -2);
        // The extra turns give a late connection or stray bytes time to show up before the counts
        // are checked.
        for (int i = 0; i < 50; i++) peer.Step();
        EXPECT_EQ(peer.Peer.Accepted, c.Accepted);
        EXPECT_TRUE(peer.In.empty());   // nothing of the request reached the server
        HttpDestroy(client);
    }
}

TEST(HttpClient, ARequestTooLongForTheBufferOrWithoutHostIsRefused)
{
    HttpClient *client = HttpCreate(100);   // raised to the minimum
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->BufferSize, kHttpMinimumBuffer);
    // The path alone is as long as the buffer, so the request cannot fit once its method and
    // headers are added. The result is -2 here but -1 for a missing host.
    EXPECT_EQ(HttpGet(client, ("https://localhost/" + std::string(kHttpMinimumBuffer, 'p')).c_str(), 3), -2);
    EXPECT_EQ(HttpGet(client, "https:///nohost", 3), -1);
    EXPECT_EQ(HttpStatus(client, kDone), -1);
    EXPECT_EQ(HttpStatus(client, NET_TAG('c', 'o', 'd', 'e')), -1);
    HttpDestroy(client);
}

TEST_F(HttpClientLink, AResponseRecordedPlaysBackWithoutTheServer)
{
    struct Run
    {
        int Done;
        int Code;
        std::string Body;
    };
    // Runs one complete request and returns what the client reported. The client is created and
    // destroyed inside, so its whole life falls within the recording or the play-back, and both
    // passes pump and read in the same order.
    auto exercise = [&](bool serve) {
        HttpClient *client = HttpCreate(0);
        EXPECT_EQ(HttpGet(client, (Base + "/r").c_str(), 3), 0);
        // Starting as answered in play-back keeps Peer.Step from being called at all, so the peer
        // takes no part in that pass.
        bool answered = !serve;
        std::string body;
        for (int i = 0; i < 2500; i++)
        {
            HttpPump(client);
            if (!answered && Peer.Step())
            {
                Peer.Write("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nrecorded!");
                answered = true;
            }
            char bytes[64];
            const int n = HttpRead(client, bytes, 1, sizeof(bytes));
            if (n > 0) body.append(bytes, (size_t)n);
            if (n == -1 || n == -2) break;
            if (serve) PlatformSleep(2);
        }
        // The status has to be read before HttpDestroy ends the client's life.
        const Run run = {HttpStatus(client, kDone), HttpStatus(client, NET_TAG('c', 'o', 'd', 'e')), body};
        HttpDestroy(client);
        return run;
    };
    MemoryTapeRecord();
    const Run recorded = exercise(true);
    MemoryTapePlay();
    const Run played = exercise(false);
    NetResetRecordLinks();
    EXPECT_EQ(recorded.Done, 1);
    EXPECT_EQ(recorded.Body, "recorded!");
    EXPECT_EQ(played.Done, recorded.Done);
    EXPECT_EQ(played.Code, 200);
    EXPECT_EQ(played.Body, recorded.Body);
    EXPECT_EQ(gMemoryTape.Read, gMemoryTape.Values.size());   // every recorded read was taken, in order
    EXPECT_EQ(Peer.Peer.Accepted, 1);   // the play-back made no connection
}
