#pragma once
// Bush shakers: when a car drives through a bush, its trigger event (type
// 0x10003) makes a shake record for the trigger's key. A record lives for 240
// world ticks; driving through the same bush again within that time returns the
// running record instead of restarting it. At most 32 records exist at once.

#include "base/bList.h"

#include <cstdint>

struct SceneryInstance;
struct bVector3;

const int FERN_SHAKER_SLOTS = 32;
const int FERN_SHAKE_TICKS = 240;

struct FernShaker : public bTNode<FernShaker>
{
    uint32_t Key;               // the trigger's key
    int32_t StartTick;          // world 60 Hz ticks
    SceneryInstance *Instance;  // the shaking scenery instance, or null
    void *WorldModel;           // a world model shown for the shake, or null
    uint32_t Extra;
};

// The emitter lists prepared for showing a shaking bush.
struct FernShakerInfo
{
    uint32_t NameHash;
    uint32_t GroupKey;
    void *Emitters;
};

struct FernShakerInfoTable
{
    int32_t Count;  // 2
    FernShakerInfo Entries[2];  // "BUSHSHAKE_A", "BUSHSHAKE_B"
};

// World creation: the "FernShakerSlotPool" and the info table.
void InitFernShakers();
// World teardown: the info table's lists, every record and the pool.
void ShutdownFernShakers();

// Expires records older than 240 ticks, then returns the record of this key,
// making one when there is none; null when the pool is full or not made.
FernShaker *StartFernShake(uint32_t key, const bVector3 &position);

void ReleaseFernShaker(FernShaker *shaker);
void ReleaseAllFernShakers();

int CountFernShakers();
const FernShakerInfoTable &GetFernShakerInfoTable();
