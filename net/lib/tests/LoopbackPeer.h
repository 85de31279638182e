#pragma once
// The far end of the network tests: a listener on 127.0.0.1 that takes one
// link at a time, plain or TLS (OpenSSL's server side), stepped from the
// test's own loop so nothing runs on another thread; and the certificates
// the TLS tests need, made in the test with OpenSSL.
#include "platform/Socket.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <vector>

struct LoopbackPeer
{
    PlatformSocket Listener = PLATFORM_SOCKET_NONE;
    PlatformSocket Link = PLATFORM_SOCKET_NONE;
    uint16_t Port = 0;
    SSL_CTX *Context = nullptr;   // null: plain
    SSL *Session = nullptr;
    bool Ready = false;           // accepted, and the handshake done when TLS
    bool Failed = false;          // the handshake failed
    int Accepted = 0;             // links taken so far
};

// Listens on 127.0.0.1 at a free port; the peer keeps a reference to the context.
bool PeerListen(LoopbackPeer *peer, SSL_CTX *context);
// Accepts a waiting link and advances its handshake.
void PeerStep(LoopbackPeer *peer);
// Bytes read, 0 when none wait, -1 once the link is closed.
int PeerRead(LoopbackPeer *peer, void *buffer, int size);
// Writes everything (waiting briefly when the socket is full); false on failure.
bool PeerWrite(LoopbackPeer *peer, const void *data, int length);
// Closes the current link; the listener stays.
void PeerDrop(LoopbackPeer *peer);
void PeerClose(LoopbackPeer *peer);

// An EC P-256 key.
EVP_PKEY *TestKey();
// An RSA key of the size given.
EVP_PKEY *TestRsaKey(unsigned bits);
// A certificate for key: a CA of its own when issuer is null (signed with
// key), else a server certificate with the subject alternative names
// ("DNS:localhost,IP:127.0.0.1") signed by issuerKey. Validity in seconds
// from now.
X509 *TestCertificate(EVP_PKEY *key, const char *commonName, const char *altNames, X509 *issuer, EVP_PKEY *issuerKey,
                      long notBefore, long notAfter);
bool WritePem(const std::string &path, X509 *certificate);
// A server context with the key and certificate, speaking the versions given
// (TLS1_2_VERSION, TLS1_1_VERSION ...; 0 for OpenSSL's own bound).
SSL_CTX *TestServerContext(EVP_PKEY *key, X509 *certificate, int minVersion, int maxVersion);
// A fresh folder under the test temporary directory.
std::string TestFolder();

// One test authority with a good server certificate (localhost, 127.0.0.1),
// and the certificates a client must refuse; made once per test program.
struct TlsKit
{
    EVP_PKEY *AuthorityKey;
    X509 *Authority;
    EVP_PKEY *ServerKey;
    X509 *Good;
    X509 *OtherHost;
    X509 *Expired;
    X509 *OtherAuthority;
    X509 *FromOtherAuthority;
    EVP_PKEY *WeakKey;   // RSA-1024
    X509 *WeakRsa;       // a good certificate of the authority for WeakKey
    std::string AuthorityFile;   // the authority's certificate as PEM
};
const TlsKit &TestTlsKit();

// A fake lobby peer on loopback speaking the framing.
struct FramePeer
{
    LoopbackPeer Peer;
    std::vector<uint8_t> In;

    // The next whole message (its body without the terminating zero), or false.
    bool Take(uint32_t *tag, uint32_t *code, std::string *body);
    void Send(uint32_t tag, uint32_t code, const std::string &text);
    ~FramePeer() { PeerClose(&Peer); }
};
