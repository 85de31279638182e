/*
 * Gives the audio code a callback that copies the peer session's current state words when called.
 */
#include "net/peer/PeerAudioLinks.h"

#include "audio/cars/MasterVolume.h"
#include "net/peer/PeerMessages.h"

void PeerNetworkStatus(int32_t words[3])
{
    words[0] = ThePeerClient.State;
    words[1] = ThePeerHost.State;
    words[2] = ThePeerHost.ConnectedCount;
}

void PeerInstallAudioLinks()
{
    gMasterVolumeNetLinks.NetworkStatus = PeerNetworkStatus;
}
