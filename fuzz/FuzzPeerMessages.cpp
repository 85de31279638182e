// Fuzz target: any bytes as a peer message of the online race. The first
// byte picks the message (car state, digest, clock, style report, driver
// finish, the get-away messages, the start, pre-race, rematch, leave and
// race settings messages, and the car and driver descriptions read on their
// own); the rest is its payload. The fuzz world's cars race for six
// online racers, the second one's car remote with its online state. A hostile
// slot, count or length must be refused, never read outside the message.
#include "base/BitReader.h"
#include "base/WorldTime.h"
#include "base/core/PrintChannels.h"
#include "fuzz/FuzzWorld.h"
#include "race/online/OnlineCarState.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"

#include <cstdlib>
#include <cstring>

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
        if (remote != nullptr) remote->OnlineState = new OnlineCarState(remote);

        // The message ends exactly where the input does.
        uint8_t *payload = (uint8_t *)malloc(size);
        memcpy(payload, data + 1, size - 1);
        BitReader reader(payload, (int)size - 1);
        const int kind = data[0] & 0x0F;
        // An id no message has, then every message the race reads.
        static const int kIds[14] = {0,
                                     ONLINE_MSG_DRIVER_DESCRIPTION,
                                     ONLINE_MSG_CAR_STATE,
                                     ONLINE_MSG_STYLE_REPORT,
                                     R_BI_DRIVERFINISH,
                                     ONLINE_MSG_TUNING_DIGEST,
                                     R_SC_GETAWAYLEADER,
                                     R_SC_GETAWAYLOST,
                                     ONLINE_MSG_CLOCK,
                                     ONLINE_MSG_RACE_START,
                                     ONLINE_MSG_PRE_RACE,
                                     ONLINE_MSG_REMATCH,
                                     ONLINE_MSG_LEAVE,
                                     ONLINE_MSG_RACE_SETTINGS};
        if (kind <= 13)
        {
            m.OnPeerMessage(kIds[kind], 1, reader, gWorldTime.Seconds);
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
