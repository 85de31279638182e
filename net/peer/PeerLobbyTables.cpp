/*
 * Holds the lobby's player tables and hands out, finds and clears the connection slots and client
 * entries of the global peer session. An entry is claimed by connection key and can be found by
 * racer once its racer number is set.
 */
#include "net/peer/PeerLobbyTables.h"

#include "runstate/FrameClock.h"

char gPeerAddressTable[PEER_PLAYER_TABLE][PEER_ADDRESS_TEXT];
char gPeerNameTable[PEER_PLAYER_TABLE][PEER_ADDRESS_TEXT];
uint8_t gLobbyGameHost;

void PeerResetHostSlots()
{
    for (HostSlot &slot : ThePeerHost.Slots)
    {
        // Destroyed before the slot is overwritten, which would lose both pointers.
        if ((slot.Connection != nullptr || slot.Link != nullptr) && gPeerConnectionLinks.Destroy != nullptr)
            gPeerConnectionLinks.Destroy(slot.Connection, slot.Link);
        slot = HostSlot{0, -1, nullptr, nullptr, 0};
    }
}

HostClientEntry *PeerAddClientEntry(int key)
{
    PeerHost &h = ThePeerHost;
    for (HostClientEntry &e : h.Clients)
        if (e.Key == -1)
        {
            // Reset sets Key to -1, so the new key must be stored after it.
            e.Reset(TheFrameClock.RealTime4000);
            e.Key = key;
            h.ClientCount++;
            return &e;
        }
    return nullptr;
}

HostClientEntry *PeerFindClientEntry(int racerNumber)
{
    for (HostClientEntry &e : ThePeerHost.Clients)
        if (e.InUse() && e.RacerNumber == racerNumber) return &e;
    return nullptr;
}

void PeerOnClientConnected()
{
    PeerClient &c = ThePeerClient;
    c.Connected = 1;
    c.LastHeard = TheFrameClock.RealTime4000;
    c.State = 2;
}
