/*
 * Runs the client side of TLS and plain connections against a peer in the same thread. Neither
 * side may block, so the tests take turns between SecureConnectionPump and the peer's steps until
 * a state is reached or the tries run out. The authority file decides which servers are accepted
 * and stays set from test to test, so each test that uses TLS sets it before opening. A static
 * initialiser lowers OpenSSL's default security level before any test runs.
 */
#include "LoopbackPeer.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetSocket.h"
#include "net/lib/SecureConnection.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

// OpenSSL's own default (from the system's configuration or from its build)
// may already refuse weak keys, and a test of the client's refusal would then
// pass without the client's limit. This process's default is lowered to the
// level that takes RSA-1024 keys, before OpenSSL reads its configuration
// (once, on first use), so that only the client's own limit can refuse them.
static std::string gLowDefaultConfig;

static void RemoveLowDefaultConfig()
{
    std::remove(gLowDefaultConfig.c_str());
}

// Runs during static initialisation and has to stay below gLowDefaultConfig, which it fills. It is
// false when the file or the variable could not be set; the test with the weak key asserts it,
// because its result would mean nothing otherwise.
static const bool kLowDefaultSecurity = [] {
    std::string path = testing::TempDir() + "vexorun-opensslXXXXXX";
    // mkstemp replaces the six X's in place, so it needs the string's own writable buffer.
    const int file = mkstemp(path.data());
    if (file < 0) return false;
    static const char kConfig[] = "openssl_conf = openssl_init\n"
                                  "[openssl_init]\nssl_conf = ssl_section\n"
                                  "[ssl_section]\nsystem_default = system_default_section\n"
                                  "[system_default_section]\nCipherString = DEFAULT:@SECLEVEL=1\n";
    // sizeof counts the closing NUL, which must not end up in the file.
    const bool written = write(file, kConfig, sizeof(kConfig) - 1) == (ssize_t)(sizeof(kConfig) - 1);
    close(file);
    gLowDefaultConfig = path;
    // The string was constructed before this registration, so at exit the handler runs before the
    // string is destroyed.
    std::atexit(RemoveLowDefaultConfig);
    // The 1 replaces a value already in the environment, which would otherwise decide the level.
    return written && setenv("OPENSSL_CONF", path.c_str(), 1) == 0;
}();

// What RunHandshake saw. State is the connection's last one, even when the time ran out before it
// opened or failed.
struct Outcome
{
    int State;
    bool StatPositiveEarly;   // "stat" answered positive before the connection was open
    bool PeerReady;
};

// Runs the client and the peer in turn until the client is open or failed, at most about 5 s.
static Outcome RunHandshake(SecureConnection *connection, LoopbackPeer *peer)
{
    Outcome outcome = {0, false, false};
    for (int i = 0; i < 2500; i++)
    {
        SecureConnectionPump(connection);
        PeerStep(peer);
        const int stat = SecureConnectionInfo(connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0);
        const int state = connection->State;
        // A positive "stat" tells the caller that the connection may be used, so one early answer
        // is remembered for the whole run, whatever follows.
        if (stat > 0 && state != SECURE_OPEN && state != SECURE_PLAIN_OPEN) outcome.StatPositiveEarly = true;
        // This relies on the order of the states: those from SECURE_HOST_NOT_FOUND upwards count
        // as failures.
        if (state == SECURE_OPEN || state >= SECURE_HOST_NOT_FOUND)
        {
            // The client can be open before the peer has read its last handshake message, so the
            // peer gets up to 500 more steps, about 1 s.
            if (state == SECURE_OPEN)
                for (int j = 0; j < 500 && !peer->Ready; j++)
                {
                    PeerStep(peer);
                    PlatformSleep(2);
                }
            break;
        }
        PlatformSleep(2);
    }
    outcome.State = connection->State;
    outcome.PeerReady = peer->Ready;
    return outcome;
}

TEST(SecureConnection, AServerOfTheAuthorityIsReachedByNameAndByAddressAndCarriesBytes)
{
    ASSERT_EQ(SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()), 0);
    // One certificate has to pass for both the name and the numeric address.
    for (const char *host : {"localhost", "127.0.0.1"})
    {
        SCOPED_TRACE(host);
        LoopbackPeer peer;
        ASSERT_TRUE(PeerListen(&peer, TestServerContext(TestTlsKit().ServerKey, TestTlsKit().Good, TLS1_2_VERSION, 0)));
        SSL_CTX_free(peer.Context);   // the peer holds its own reference
        SecureConnection *connection = SecureConnectionCreate();
        ASSERT_NE(connection, nullptr);
        ASSERT_EQ(SecureConnectionOpen(connection, 1, host, 0, peer.Port), 0);
        EXPECT_EQ(SecureConnectionInfo(connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0), 0);
        const Outcome outcome = RunHandshake(connection, &peer);
        EXPECT_EQ(outcome.State, SECURE_OPEN);
        EXPECT_FALSE(outcome.StatPositiveEarly);
        EXPECT_GT(SecureConnectionInfo(connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0), 0);

        // A length of -1 makes the send measure the text, so 4 bytes go out without the NUL.
        EXPECT_EQ(SecureConnectionSend(connection, "ping", -1), 4);
        char got[16] = {};
        int have = 0;
        // A stream may deliver the four bytes in pieces, so they are collected behind one another
        // until all are there.
        for (int i = 0; i < 500 && have < 4; i++)
        {
            SecureConnectionPump(connection);
            const int n = PeerRead(&peer, got + have, 4 - have);
            if (n > 0) have += n;
            else PlatformSleep(2);
        }
        EXPECT_EQ(std::string(got, (size_t)have), "ping");

        ASSERT_TRUE(PeerWrite(&peer, "pong!", 5));
        char reply[32];
        // Filled with x so that the NUL checked below can only have come from the receive.
        std::memset(reply, 'x', sizeof(reply));
        int n = 0;
        for (int i = 0; i < 500 && n == 0; i++)
        {
            SecureConnectionPump(connection);
            n = SecureConnectionReceive(connection, reply, sizeof(reply));
            if (n == 0) PlatformSleep(2);
        }
        ASSERT_EQ(n, 5);
        EXPECT_STREQ(reply, "pong!");   // a NUL is written behind a short read

        PeerDrop(&peer);
        n = 0;
        for (int i = 0; i < 500 && n == 0; i++)
        {
            // No pump runs here: the receive itself has to notice the closed stream, answering 0
            // until then and -1 afterwards.
            n = SecureConnectionReceive(connection, reply, sizeof(reply));
            if (n == 0) PlatformSleep(2);
        }
        EXPECT_EQ(n, -1);
        SecureConnectionDestroy(connection);
        PeerClose(&peer);
    }
}

TEST(SecureConnection, ServersTheClientMustNotTrustAreRefusedAndStatNeverTurnsPositive)
{
    // A context left at OpenSSL's default in this process takes the weak key:
    // the RSA-1024 case is refused by the client's own limit or not at all.
    ASSERT_TRUE(kLowDefaultSecurity);
    SSL_CTX *plain = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(plain, nullptr);
    // Level 2 asks for 112 bits of security, which RSA-1024 does not reach, so a default below 2
    // shows that OpenSSL alone would let the weak key pass.
    EXPECT_LT(SSL_CTX_get_security_level(plain), 2);
    SSL_CTX_free(plain);
    ASSERT_EQ(SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()), 0);
    struct Case
    {
        const char *Name;
        EVP_PKEY *Key;
        X509 *Certificate;
        int MinVersion, MaxVersion;
        int State;
    };
    const TlsKit &kit = TestTlsKit();
    // Each server departs from the accepted one in a single respect. The TLS 1.1 case ends as a
    // failed handshake rather than a rejected certificate, because no common version is agreed and
    // no certificate gets judged.
    const Case cases[] = {
        {"another host", kit.ServerKey, kit.OtherHost, TLS1_2_VERSION, 0, SECURE_CERTIFICATE_REJECTED},
        {"expired", kit.ServerKey, kit.Expired, TLS1_2_VERSION, 0, SECURE_CERTIFICATE_REJECTED},
        {"another authority", kit.ServerKey, kit.FromOtherAuthority, TLS1_2_VERSION, 0, SECURE_CERTIFICATE_REJECTED},
        {"TLS 1.1 only", kit.ServerKey, kit.Good, TLS1_1_VERSION, TLS1_1_VERSION, SECURE_HANDSHAKE_FAILED},
        {"RSA-1024 key", kit.WeakKey, kit.WeakRsa, TLS1_2_VERSION, 0, SECURE_CERTIFICATE_REJECTED},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        LoopbackPeer peer;
        ASSERT_TRUE(PeerListen(&peer, TestServerContext(c.Key, c.Certificate, c.MinVersion, c.MaxVersion)));
        SSL_CTX_free(peer.Context);
        SecureConnection *connection = SecureConnectionCreate();
        ASSERT_EQ(SecureConnectionOpen(connection, 1, "127.0.0.1", 0, peer.Port), 0);
        const Outcome outcome = RunHandshake(connection, &peer);
        EXPECT_EQ(outcome.State, c.State);
        EXPECT_FALSE(outcome.StatPositiveEarly);
        EXPECT_LT(SecureConnectionInfo(connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0), 0);
        // After a refusal the send must take nothing, so the text can't reach a server that failed
        // the check.
        EXPECT_EQ(SecureConnectionSend(connection, "secret", -1), -1);
        SecureConnectionDestroy(connection);
        PeerClose(&peer);
    }
}

TEST(SecureConnection, WithoutAnAuthorityFileNothingIsTrusted)
{
    ASSERT_EQ(SecureSetAuthorityFile(nullptr), 0);
    LoopbackPeer peer;
    // The server shows the same certificate that the first test accepts, so the missing authority
    // alone makes the difference.
    ASSERT_TRUE(PeerListen(&peer, TestServerContext(TestTlsKit().ServerKey, TestTlsKit().Good, TLS1_2_VERSION, 0)));
    SSL_CTX_free(peer.Context);
    SecureConnection *connection = SecureConnectionCreate();
    ASSERT_EQ(SecureConnectionOpen(connection, 1, "127.0.0.1", 0, peer.Port), 0);
    EXPECT_EQ(RunHandshake(connection, &peer).State, SECURE_CERTIFICATE_REJECTED);
    SecureConnectionDestroy(connection);
    PeerClose(&peer);
}

TEST(SecureConnection, TheOpenTextChoosesHostPortAndWhetherToLookUp)
{
    struct Case
    {
        const char *Text;
        int Secure;
        uint32_t Address;
        int Port;
        int State;
        uint16_t WantPort;
    };
    // The port comes from the text, as 1234, or from the Port argument, as 8080, or else from
    // Secure: 443 with it and 80 without. A numeric text or a given address needs no lookup, so
    // only the first case starts out resolving.
    const Case cases[] = {
        {"lobby.example:1234", 1, 0, 0, SECURE_RESOLVING, 1234},
        {"10.0.0.7", 1, 0, 0, SECURE_ADDRESS_KNOWN, 443},
        {"10.0.0.7", 0, 0, 0, SECURE_ADDRESS_KNOWN, 80},
        {"10.0.0.7", 0, 0, 8080, SECURE_ADDRESS_KNOWN, 8080},
        {"lobby.example", 0, 0x0A000009u, 0, SECURE_ADDRESS_KNOWN, 80},
    };
    ASSERT_EQ(SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()), 0);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text);
        SecureConnection *connection = SecureConnectionCreate();
        ASSERT_EQ(SecureConnectionOpen(connection, c.Secure, c.Text, c.Address, c.Port), 0);
        // Checked without a pump in between, so the open call itself must have made these choices.
        EXPECT_EQ(connection->State, c.State);
        EXPECT_EQ(SocketAddressPort(connection->Peer), c.WantPort);
        EXPECT_EQ(SecureConnectionInfo(connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0), 0);
        if (c.Address != 0) EXPECT_EQ(SocketAddressHost(connection->Peer), c.Address);
        // In the first case this destroys a connection whose lookup may still be running.
        SecureConnectionDestroy(connection);
    }
}

TEST(SecureConnection, PlainConnectionsCarryBytesAsTheyAre)
{
    LoopbackPeer peer;
    // Without a context the peer speaks no TLS and passes bytes through as they are.
    ASSERT_TRUE(PeerListen(&peer, nullptr));
    SecureConnection *connection = SecureConnectionCreate();
    ASSERT_EQ(SecureConnectionOpen(connection, 0, "127.0.0.1", 0, peer.Port), 0);
    // RunHandshake does not stop at SECURE_PLAIN_OPEN and would use up all its turns, so this test
    // has a loop of its own.
    for (int i = 0; i < 500 && connection->State != SECURE_PLAIN_OPEN; i++)
    {
        SecureConnectionPump(connection);
        PeerStep(&peer);
        PlatformSleep(2);
    }
    ASSERT_EQ(connection->State, SECURE_PLAIN_OPEN);
    EXPECT_EQ(SecureConnectionSend(connection, "abc", 3), 3);
    // Four zeroed bytes for a read of three keep a NUL at the end, which the string comparison
    // needs.
    char got[4] = {};
    int n = 0;
    for (int i = 0; i < 500 && n == 0; i++)
    {
        n = PeerRead(&peer, got, 3);
        if (n == 0) PlatformSleep(2);
    }
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(got, "abc");
    SecureConnectionDestroy(connection);
    PeerClose(&peer);
}
