/*
 * Plays the server end of an HTTPS exchange over one loopback TLS peer. Listen or Serve opens the
 * port, repeated Step calls gather received bytes in In, TakeRequest cuts whole request headers
 * off its front, and Write sends the answer. A request ends at its blank line here, so body bytes
 * stay in In.
 */
#include "HttpTestPeer.h"

#include "net/lib/SecureConnection.h"

bool HttpTestPeer::Listen(X509 *certificate)
{
    const TlsKit &kit = TestTlsKit();
    if (!PeerListen(&Peer, TestServerContext(kit.ServerKey, certificate != nullptr ? certificate : kit.Good,
                                             TLS1_2_VERSION, 0)))
        return false;
    SSL_CTX_free(Peer.Context);   // the peer holds its own reference
    return true;
}

bool HttpTestPeer::Serve(std::string *base)
{
    if (SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()) != 0 || !Listen()) return false;
    *base = "https://localhost:" + std::to_string(Peer.Port);
    return true;
}

bool HttpTestPeer::Step()
{
    char bytes[4096];
    const int got = PeerRead(&Peer, bytes, sizeof(bytes));
    if (got > 0) In.append(bytes, (size_t)got);
    return In.find("\r\n\r\n") != std::string::npos;
}

std::string HttpTestPeer::TakeRequest()
{
    const size_t end = In.find("\r\n\r\n");
    if (end == std::string::npos) return std::string();
    std::string request = In.substr(0, end + 4);
    In.erase(0, end + 4);
    return request;
}

void HttpTestPeer::Write(const std::string &bytes)
{
    PeerWrite(&Peer, bytes.data(), (int)bytes.size());
}

void HttpTestPeer::Drop()
{
    PeerDrop(&Peer);
    // Bytes of the dropped link must not run into the first request of the next one.
    In.clear();
}
