// Fuzz target: any bytes as a peer message of the online race. The first
// byte picks the message (car state, digest, clock, style report, driver
// finish, the get-away messages, the start, pre-race, rematch, leave and
// race settings messages, and the car and driver descriptions read on their
// own); the rest is its payload. The fuzz world's cars race for six
// online racers, the second one's car remote with its online state. A hostile
// slot, count or length must be refused, never read outside the message.
// With bit 0x40 of the first byte set the rest is a run of packets for the
// in-race message handlers instead: each a length byte, a byte whose top bit
// picks the host's handler (else the client's), bit 6 the reliable flag and
// the low bits the client key, then that many bytes; fragments of one key
// build up across packets.
#include "base/BitReader.h"
#include "base/WorldTime.h"
#include "base/core/PrintChannels.h"
#include "fuzz/FuzzWorld.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerRaceCalls.h"
#include "race/online/OnlineCarState.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"

#include <cstdlib>
#include <cstring>

// Every link takes what it is given.
static bool AcceptToHost(const uint8_t *, int, bool)
{
    return true;
}

static bool AcceptToKey(int, const uint8_t *, int, bool)
{
    return true;
}

// A host with five clients (keys 0 .. 4, racers 1 .. 5) and a client with racer 1, both racing.
static void PeerMessageRun(const uint8_t *data, size_t size)
{
    NetPeerMessagesInit(0);
    PeerInstallRaceCalls();
    gPeerSendLinks.ToHost = AcceptToHost;
    gPeerSendLinks.ToKey = AcceptToKey;
    ThePeerHost.State = 3;
    ThePeerHost.RacerNumber = 0;
    for (int k = 0; k < PEER_HOST_CLIENTS; k++)
    {
        ThePeerHost.Clients[k].Key = k;
        ThePeerHost.Clients[k].RacerNumber = k + 1;
        ThePeerHost.Clients[k].ClientState = 5;
    }
    ThePeerHost.ClientCount = PEER_HOST_CLIENTS;
    ThePeerClient.State = 2;
    ThePeerClient.RacerNumber = 1;
    ThePeerClient.HostRacerNumber = 0;
    ThePeerClient.LastHostState = 3;
    size_t at = 0;
    while (at + 2 <= size)
    {
        const int length = data[at];
        const uint8_t flags = data[at + 1];
        at += 2;
        const int take = (size_t)length <= size - at ? length : (int)(size - at);
        // The packet in a block of its own size, so a read past it is seen.
        uint8_t *packet = (uint8_t *)malloc(take > 0 ? (size_t)take : 1);
        memcpy(packet, data + at, (size_t)take);
        if (flags & 0x80)
            NetHostReceive(flags & 0x07, packet, take, (flags & 0x40) != 0);
        else
            NetClientReceive(packet, take, (flags & 0x40) != 0);
        free(packet);
        at += (size_t)take;
    }
    ThePeerClient.Reset();
    ThePeerHost.Reset(0);
    gPeerSendLinks.ToHost = nullptr;
    gPeerSendLinks.ToKey = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        PrepareFuzzWorlds();
        TheOnlineRaceManager.Quantizers.Init();
        TheRaceParameters.SetDefaults();
        ready = true;
    }
    if (size == 0) return 0;
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    gWorldTime.Reset();
    OnlineRaceManager &m = TheOnlineRaceManager;
    m.Init(0, nullptr);
    m.SkipFrontEnd = 1;  // counting on, as in a lobby race
    m.State = data[0] & 0x80 ? ONLINE_STATE_RACING : ONLINE_STATE_WAITING;
    m.StartTime = 0.5f;
    for (int slot = 0; slot < ONLINE_MAX_RACERS; slot++)
        m.AddOrUpdateRacer(slot, slot == 0, "FUZZ");
    FuzzDrivers drivers;
    {
        World world;
        PopulateFuzzWorld(&world, &drivers);
        Car *remote = world.FindCar(2);
        if (remote != nullptr && remote->OnlineState == nullptr) remote->OnlineState = new OnlineCarState(remote);

        // The message ends exactly where the input does.
        uint8_t *payload = (uint8_t *)malloc(size);
        memcpy(payload, data + 1, size - 1);
        BitReader reader(payload, (int)size - 1);
        const int kind = data[0] & 0x40 ? -1 : data[0] & 0x0F;
        // An id no message has, then every message the race reads.
        static const int kIds[8] = {0,
                                    ONLINE_MSG_DRIVER_DESCRIPTION,
                                    ONLINE_MSG_CAR_STATE,
                                    ONLINE_MSG_STYLE_REPORT,
                                    R_BI_DRIVERFINISH,
                                    ONLINE_MSG_TUNING_DIGEST,
                                    R_SC_GETAWAYLEADER,
                                    R_SC_GETAWAYLOST};
        if (kind < 0)
        {
            PeerMessageRun(data + 1, size - 1);
        }
        else if (kind <= 7)
        {
            m.OnPeerMessage(kIds[kind], 1, reader, gWorldTime.Seconds);
        }
        else if (kind <= 13)
        {
            // The records the peer session hands the race, as sent by racer 1.
            switch (kind)
            {
            case 8: m.ReadCarDescription(1, reader); break;
            case 9: m.ReadRaceSetup(1, 0, reader); break;
            case 10: m.ReadScore(reader, 1); break;
            case 11: m.ReadDataCrc(reader, 1); break;
            case 12: m.ReadDriverFinish(reader, 1); break;
            default: m.ApplyCarState(2, reader, gWorldTime.Seconds, data[0] >> 4 & 3); break;
            }
        }
        else if (kind == 14)
        {
            DriverInfo scratch(9, 1, nullptr, "SCRATCH", 0, 0);
            uint32_t digest;
            ReadCarDescription(&scratch, reader, 0, &digest);
        }
        else
        {
            DriverInfo scratch(9, 1, nullptr, "SCRATCH", 0, 0);
            char name[16];
            ReadDriverDescription(&scratch, reader, name);
        }
        if (remote != nullptr)
        {
            remote->OnlineState->Extrapolate(1.0f / 60.0f);
            remote->OnlineState->StepRemote(1.0f / 60.0f);
            delete remote->OnlineState;
            remote->OnlineState = nullptr;
        }
        free(payload);
    }
    m.Stop(false);
    m.State = ONLINE_STATE_OFF;
    return 0;
}
