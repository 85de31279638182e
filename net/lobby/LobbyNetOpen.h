#pragma once
// Opening the network library for the lobby and learning the address this
// machine uses towards the internet.
#include <cstdint>

// Opens the library unless it is open, with its blocks from the opening pool,
// and stores the local address; true on success or when it was open already.
bool NetOpenAndGetLocalAddress();
// Closes the library when it is open.
void NetCloseIfOpen();
// The address found by NetOpenAndGetLocalAddress, first byte most significant.
uint32_t LobbyOwnLocalAddress();
