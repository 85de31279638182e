#pragma once
// The server's own certificate authority, made once by `vexorun-lobby
// --init`: a CA key and self-signed certificate, and the server's key and
// certificate signed by it for localhost and 127.0.0.1 (and one more address
// when the server listens elsewhere). The game trusts the CA certificate
// alone, and the CA certificate is constrained to those same names, so that
// even its key, if stolen, vouches for no other site. The CA key is written
// outside the server's folder, for its operator to keep offline: the server
// never reads it. Keys are 2048-bit RSA.

#include <cstdint>

// File names inside the server's data folder.
extern const char kLobbyCaCertificateFile[];
extern const char kLobbyServerCertificateFile[];
extern const char kLobbyServerKeyFile[];
extern const char kLobbyDatabaseFile[];

// Writes the CA certificate and the server's key and certificate into folder
// (which must exist) and the CA key to caKeyPath; refuses to replace any
// file that exists. extraAddress is an IPv4 address (host order) to add to
// the names, or 0. False with the reason on stderr.
bool LobbyCertificatesMake(const char *folder, uint32_t extraAddress, const char *caKeyPath);
