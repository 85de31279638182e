#pragma once
// A recording stand-in for the game links and the race state, so the
// in-race messages can be driven and read back without a network or a world.
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerRaceCalls.h"

#include <cstdint>
#include <vector>

namespace peertest
{

enum
{
    TO_HOST = -1,
};

struct SentPacket
{
    int Key;   // TO_HOST or the client's key
    bool Reliable;
    std::vector<uint8_t> Bytes;
    int Id() const { return Bytes.empty() ? -1 : Bytes[0]; }
};

struct RaceCall
{
    const char *What;
    int Racer;
    int Mask;
    float WorldTime;
    std::vector<uint8_t> Rest;  // whole bytes left in the reader
};

// The recorder behind the links and race calls.
struct PeerRecorder
{
    std::vector<SentPacket> Sent;
    std::vector<RaceCall> Calls;
    bool LinksAccept = true;
    std::vector<int> OpenKeys = {0, 1, 2, 3, 4};
    float Stamps[6];
    bool Loaded = true;
    bool Cars[6] = {true, true, true, true, true, true};
    // Readers of records: a record starts with its 8-bit racer number.
    bool CheckRecordRacer = true;
    int HostStates = 0;
    int LastHostState = -1;
    float LastStartTime = 0.0f;
    int ClockSyncs = 0;
    float LastEchoed = 0.0f;

    std::vector<SentPacket> SentWithId(int id) const;
    std::vector<RaceCall> CallsOf(const char *what) const;
};

extern PeerRecorder *gRecorder;

// Installs the recorder as links, race calls and session hooks; resets the message layer.
void InstallRecorder(PeerRecorder *recorder, int32_t now);
void RemoveRecorder();

// A host client entry in use.
void AddClient(int key, int racer, int clientState);

// A finished message from bits written by a function.
std::vector<uint8_t> Bytes(const BitWriter &w);

// What "play" would write for this machine, then `PeerStart`: the host flag,
// and the host's address first in the player address list (none: empty).
void StartAs(bool host, const char *hostAddress);

} // namespace peertest
