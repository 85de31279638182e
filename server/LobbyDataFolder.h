#pragma once
// A lobby server's folder set up as `vexorun-lobby --init` does it: the
// folder made for its owner alone when missing, the certificates
// (LobbyCertificates.h) and a new database. The CA key goes elsewhere:
// where the operator names it, else beside the folder as
// "<folder>-ca-key.pem", to be moved offline.
#include <cstdint>

// The CA key's place when none is named, into out (capacity bytes).
void LobbyDefaultCaKeyPath(const char *folder, char *out, int capacity);
// Sets the folder up; caKeyPath null takes the default place. Refuses a
// folder already set up. False with the reason on stderr.
bool LobbyDataFolderMake(const char *folder, uint32_t extraAddress, const char *caKeyPath);
