#pragma once
// The connection name a game's peers append to their address texts: "#" and
// the first 16 hexadecimal digits of the SHA-256 of the game's authentication
// record, so connection ids differ from 0 and between games.

// Writes the 17 characters and a NUL into out (at least 18 bytes).
void UdpConnectionName(char *out, const void *bytes, int length);
