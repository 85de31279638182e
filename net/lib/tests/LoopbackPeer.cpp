#include "LoopbackPeer.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetAddress.h"
#include "platform/Thread.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

bool PeerListen(LoopbackPeer *peer, SSL_CTX *context)
{
    peer->Listener = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    if (peer->Listener == PLATFORM_SOCKET_NONE) return false;
    PlatformSocketAddress address = SocketAddressMake(0x7F000001u, 0);
    if (PlatformSocketBind(peer->Listener, &address, sizeof(address)) != 0) return false;
    if (PlatformSocketListen(peer->Listener, 4) != 0) return false;
    int length = sizeof(address);
    if (PlatformSocketName(peer->Listener, &address, &length) != 0) return false;
    peer->Port = SocketAddressPort(address);
    peer->Context = context;
    if (context != nullptr) SSL_CTX_up_ref(context);
    return true;
}

void PeerStep(LoopbackPeer *peer)
{
    if (peer->Link == PLATFORM_SOCKET_NONE)
    {
        PlatformSocketAddress from;
        int length = sizeof(from);
        peer->Link = PlatformSocketAccept(peer->Listener, &from, &length);
        if (peer->Link == PLATFORM_SOCKET_NONE) return;
        peer->Accepted++;
        peer->Ready = peer->Context == nullptr;
        peer->Failed = false;
        if (peer->Context != nullptr)
        {
            peer->Session = SSL_new(peer->Context);
            SSL_set_fd(peer->Session, peer->Link);
            SSL_set_accept_state(peer->Session);
        }
    }
    if (peer->Session != nullptr && !peer->Ready && !peer->Failed)
    {
        const int result = SSL_accept(peer->Session);
        if (result == 1)
            peer->Ready = true;
        else
        {
            const int error = SSL_get_error(peer->Session, result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) peer->Failed = true;
        }
        ERR_clear_error();
    }
}

int PeerRead(LoopbackPeer *peer, void *buffer, int size)
{
    PeerStep(peer);
    if (!peer->Ready) return peer->Failed ? -1 : 0;
    if (peer->Session != nullptr)
    {
        const int result = SSL_read(peer->Session, buffer, size);
        if (result > 0) return result;
        const int error = SSL_get_error(peer->Session, result);
        ERR_clear_error();
        return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
    const int result = PlatformSocketReceive(peer->Link, buffer, size, nullptr, nullptr);
    if (result > 0) return result;
    if (result == 0) return -1;
    return PlatformSocketLastError() == PLATFORM_SOCKET_WOULD_BLOCK ? 0 : -1;
}

bool PeerWrite(LoopbackPeer *peer, const void *data, int length)
{
    const uint8_t *bytes = (const uint8_t *)data;
    for (int tries = 0; length > 0 && tries < 2000; tries++)
    {
        int result;
        if (peer->Session != nullptr)
        {
            result = SSL_write(peer->Session, bytes, length);
            if (result <= 0)
            {
                const int error = SSL_get_error(peer->Session, result);
                ERR_clear_error();
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
                result = 0;
            }
        }
        else
        {
            result = PlatformSocketSend(peer->Link, bytes, length, nullptr, 0);
            if (result < 0)
            {
                if (PlatformSocketLastError() != PLATFORM_SOCKET_WOULD_BLOCK) return false;
                result = 0;
            }
        }
        bytes += result;
        length -= result;
        if (length > 0) PlatformSleep(1);
    }
    return length == 0;
}

void PeerDrop(LoopbackPeer *peer)
{
    if (peer->Session != nullptr) SSL_free(peer->Session);
    peer->Session = nullptr;
    if (peer->Link != PLATFORM_SOCKET_NONE) PlatformSocketClose(peer->Link);
    peer->Link = PLATFORM_SOCKET_NONE;
    peer->Ready = false;
    peer->Failed = false;
}

void PeerClose(LoopbackPeer *peer)
{
    PeerDrop(peer);
    if (peer->Listener != PLATFORM_SOCKET_NONE) PlatformSocketClose(peer->Listener);
    peer->Listener = PLATFORM_SOCKET_NONE;
    if (peer->Context != nullptr) SSL_CTX_free(peer->Context);
    peer->Context = nullptr;
}

EVP_PKEY *TestKey()
{
    return EVP_EC_gen("P-256");
}

EVP_PKEY *TestRsaKey(unsigned bits)
{
    return EVP_RSA_gen(bits);
}

static void AddExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer != nullptr ? issuer : certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) return;
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509 *TestCertificate(EVP_PKEY *key, const char *commonName, const char *altNames, X509 *issuer, EVP_PKEY *issuerKey,
                      long notBefore, long notAfter)
{
    static long serial = 1;
    X509 *certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(certificate), notAfter);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char *)commonName, -1, -1, 0);
    X509_set_issuer_name(certificate, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    AddExtension(certificate, issuer, NID_subject_key_identifier, "hash");
    if (issuer == nullptr)
    {
        AddExtension(certificate, issuer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        AddExtension(certificate, issuer, NID_authority_key_identifier, "keyid:always");
        AddExtension(certificate, issuer, NID_basic_constraints, "CA:FALSE");
        if (altNames != nullptr) AddExtension(certificate, issuer, NID_subject_alt_name, altNames);
    }
    X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return certificate;
}

bool WritePem(const std::string &path, X509 *certificate)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = PEM_write_X509(file, certificate) == 1;
    std::fclose(file);
    return written;
}

SSL_CTX *TestServerContext(EVP_PKEY *key, X509 *certificate, int minVersion, int maxVersion)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    // The peer offers whatever it is given (old versions, weak keys): only
    // at security level 0 does OpenSSL load and offer those. The client's
    // limits are what the tests examine.
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_min_proto_version(context, minVersion);
    SSL_CTX_set_max_proto_version(context, maxVersion);
    SSL_CTX_use_certificate(context, certificate);
    SSL_CTX_use_PrivateKey(context, key);
    return context;
}

std::string TestFolder()
{
    std::string pattern = testing::TempDir() + "vexorun-tlsXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return testing::TempDir();
    return pattern;
}

const TlsKit &TestTlsKit()
{
    static TlsKit kit = [] {
        TlsKit k;
        k.AuthorityKey = TestKey();
        k.Authority = TestCertificate(k.AuthorityKey, "Test Lobby CA", nullptr, nullptr, nullptr, -3600, 86400);
        k.ServerKey = TestKey();
        const char *names = "DNS:localhost,IP:127.0.0.1";
        k.Good = TestCertificate(k.ServerKey, "localhost", names, k.Authority, k.AuthorityKey, -3600, 86400);
        k.OtherHost = TestCertificate(k.ServerKey, "elsewhere", "DNS:elsewhere.example,IP:10.1.2.3", k.Authority,
                                      k.AuthorityKey, -3600, 86400);
        k.Expired = TestCertificate(k.ServerKey, "localhost", names, k.Authority, k.AuthorityKey, -172800, -86400);
        EVP_PKEY *otherKey = TestKey();
        k.OtherAuthority = TestCertificate(otherKey, "Test Lobby CA", nullptr, nullptr, nullptr, -3600, 86400);
        k.FromOtherAuthority = TestCertificate(k.ServerKey, "localhost", names, k.OtherAuthority, otherKey, -3600, 86400);
        k.WeakKey = TestRsaKey(1024);
        k.WeakRsa = TestCertificate(k.WeakKey, "localhost", names, k.Authority, k.AuthorityKey, -3600, 86400);
        k.AuthorityFile = TestFolder() + "/LobbyCA.pem";
        WritePem(k.AuthorityFile, k.Authority);
        return k;
    }();
    return kit;
}


bool FramePeer::Take(uint32_t *tag, uint32_t *code, std::string *body)
{
    uint8_t buffer[4096];
    int n;
    while ((n = PeerRead(&Peer, buffer, sizeof(buffer))) > 0) In.insert(In.end(), buffer, buffer + n);
    if (In.size() < 12) return false;
    const LobbyMessageHeader &header = *(const LobbyMessageHeader *)In.data();
    const uint32_t length = LobbyMessageHeaderLength(header);
    if (length < 12 || In.size() < length) return false;
    *tag = LobbyMessageHeaderTag(header);
    *code = LobbyMessageHeaderCode(header);
    body->assign((const char *)In.data() + 12, length - 12);
    if (!body->empty() && body->back() == 0) body->pop_back();
    In.erase(In.begin(), In.begin() + length);
    return true;
}

void FramePeer::Send(uint32_t tag, uint32_t code, const std::string &text)
{
    std::vector<uint8_t> frame(12);
    LobbyMessageHeaderWrite((LobbyMessageHeader *)frame.data(), tag, code, (uint32_t)(12 + text.size() + 1));
    frame.insert(frame.end(), text.begin(), text.end());
    frame.push_back(0);
    EXPECT_TRUE(PeerWrite(&Peer, frame.data(), (int)frame.size()));
}
