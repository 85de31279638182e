#pragma once
// The server's own certificate authority, made once by `vexorun-lobby
// --init`: a CA key and self-signed certificate, and the server's key and
// certificate signed by it for localhost, 127.0.0.1 and ::1 (and one more
// address when the server listens elsewhere). The game trusts the CA
// certificate alone. Keys are 2048-bit RSA.

// File names inside the server's data folder.
extern const char kLobbyCaCertificateFile[];
extern const char kLobbyCaKeyFile[];
extern const char kLobbyServerCertificateFile[];
extern const char kLobbyServerKeyFile[];
extern const char kLobbyDatabaseFile[];

// Writes the four files into folder (which must exist); refuses to replace
// any that exists. extraAddress is a dotted IPv4 address to add to the
// server certificate's names, or null. False with the reason on stderr.
bool LobbyCertificatesMake(const char *folder, const char *extraAddress);
