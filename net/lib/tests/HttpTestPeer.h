#pragma once
// A small HTTPS server for the HTTP tests: a TLS loopback peer of the test
// authority that gathers each request up to its blank line and writes
// whatever answer the test gives, stepped from the test's own loop.
#include "LoopbackPeer.h"

#include <string>

struct HttpTestPeer
{
    LoopbackPeer Peer;
    std::string In;   // bytes received on the current link

    // Listens with the test authority's good certificate (or the one given).
    bool Listen(X509 *certificate = nullptr);
    // Trusts the test authority, listens, and gives "https://localhost:PORT".
    bool Serve(std::string *base);
    // Steps the peer and gathers what the link delivers; true once a whole
    // request header (up to its blank line) is held in In.
    bool Step();
    // The first whole request held, removed from In (empty when none).
    std::string TakeRequest();
    void Write(const std::string &bytes);
    void Drop();
    ~HttpTestPeer() { PeerClose(&Peer); }
};
