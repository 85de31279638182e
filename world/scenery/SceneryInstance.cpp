/*
 * Converts instance transforms between packed 16-bit form and matrices, and keeps copies of
 * transforms so that moved instances can be put back. The copies sit in a slot pool, chained in a
 * list that holds plain pointers to the instances. Each record therefore has to be restored or
 * forgotten before its instance's memory goes away. A separate helper toggles keys in a small
 * ring.
 */
#include "world/scenery/SceneryInstance.h"

#include "base/SlotPool.h"
#include "base/bMatrix.h"

#include <cstring>

static const int MOVED_SCENERY_SLOTS = 64;
static SlotPool *sMovedSceneryPool;
static bTList<MovedSceneryRecord> sMovedScenery;

void SceneryInstance::GetMatrix(bMatrix4 *out) const
{
    for (int r = 0; r < 3; r++)
    {
        bVector4 &row = out->Row(r);
        row.x = (float)Rotation[r][0] / SCENERY_ROTATION_SCALE;
        row.y = (float)Rotation[r][1] / SCENERY_ROTATION_SCALE;
        row.z = (float)Rotation[r][2] / SCENERY_ROTATION_SCALE;
        row.w = 0.0f;
    }
    out->v3 = bVector4(Position[0], Position[1], Position[2], 1.0f);
}

// A matrix component x 8192, truncated and held inside 16 bits.
static int16_t PackComponent(float value)
{
    // Clamps before the cast, since converting a float outside the int16_t range is undefined; 4.0
    // scales to 32768 and is held at 32767.
    const float scaled = bClamp(value * SCENERY_ROTATION_SCALE, -32768.0f, 32767.0f);
    return (int16_t)scaled;
}

void SceneryInstance::SetMatrix(const bMatrix4 &m)
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            Rotation[r][c] = PackComponent(m(r, c));
    Position[0] = m.v3.x;
    Position[1] = m.v3.y;
    Position[2] = m.v3.z;
}

MovedSceneryRecord *RecordMovedScenery(SceneryInstance *instance)
{
    // The pool is made on first use; if that fails, the next call tries again.
    if (sMovedSceneryPool == nullptr)
    {
        sMovedSceneryPool = bNewSlotPool(sizeof(MovedSceneryRecord), MOVED_SCENERY_SLOTS, "MovedScenerySlotPool", 0);
        if (sMovedSceneryPool == nullptr)
            return nullptr;
        sMovedSceneryPool->Flags = 0;
    }
    MovedSceneryRecord *record = (MovedSceneryRecord *)sMovedSceneryPool->MallocSlot();
    if (record == nullptr)
        return nullptr;
    record->Instance = instance;
    std::memcpy(record->Rotation, instance->Rotation, sizeof(record->Rotation));
    std::memcpy(record->Position, instance->Position, sizeof(record->Position));
    sMovedScenery.AddTail(record);
    return record;
}

void RestoreMatrix(const MovedSceneryRecord *record)
{
    std::memcpy(record->Instance->Rotation, record->Rotation, sizeof(record->Rotation));
    std::memcpy(record->Instance->Position, record->Position, sizeof(record->Position));
}

void ReleaseAllMovedScenery()
{
    // Runs oldest first, so if an instance was recorded twice the newer transform is the one that
    // stays.
    while (!sMovedScenery.IsEmpty())
    {
        MovedSceneryRecord *record = sMovedScenery.RemoveHead();
        RestoreMatrix(record);
        sMovedSceneryPool->FreeSlot(record);
    }
}

void ForgetMovedScenery(const void *start, uint32_t size)
{
    for (MovedSceneryRecord *r = sMovedScenery.GetHead(); r != sMovedScenery.EndOfList();)
    {
        // Fetched first because FreeSlot gives up the record that holds the link.
        MovedSceneryRecord *next = r->GetNext();
        const char *at = (const char *)r->Instance;
        if (at >= (const char *)start && at < (const char *)start + size)
        {
            sMovedScenery.Remove(r);
            sMovedSceneryPool->FreeSlot(r);
        }
        r = next;
    }
}

int ToggleKey(int16_t *keys, int count, int size, int16_t key)
{
    if (size <= 0)
        return count;
    if (count < 0)
        count = 0;
    const int used = count < size ? count : size;
    for (int i = 0; i < used; i++)
    {
        if (keys[i] == key)
        {
            keys[i] = -1;
            return count;
        }
    }
    // The count keeps growing past size, so the store wraps and overwrites: with size 4 and count
    // 5 the key goes to slot 1 and 6 is returned.
    keys[count % size] = key;
    return count + 1;
}
