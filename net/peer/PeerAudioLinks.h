#pragma once
// What the game's audio reads of the peer session: the three network status
// words that keep the master volume's online-special flag off while a
// session runs.
#include <cstdint>

// The client state, the host state and the host's connected slots.
void PeerNetworkStatus(int32_t words[3]);
// Points the master volume's network link at PeerNetworkStatus.
void PeerInstallAudioLinks();
