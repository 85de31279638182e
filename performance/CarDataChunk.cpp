/*
 * Walks the children of the car data container and keeps what the performance model reads later:
 * part sets by car type, reference curves and rating bounds. Loading clears the two pointer tables
 * first, then lets each recognised child fill its share; the getters only read the tables, and
 * unloading clears them. Pointers handed out by the getters lead into the chunk, so they must not
 * be used after unloading.
 */
#include "performance/CarDataChunk.h"

#include "base/core/PrintChannels.h"
#include "performance/PerformanceRatings.h"

#include <cstring>

enum
{
    MAX_CAR_TYPES_WITH_PART_SETS = 46,
};

struct StoredPartSets
{
    // Count 0 goes with a null First and means the car type has no sets.
    int Count;
    const uint8_t *First;
};

static StoredPartSets sPartSets[MAX_CAR_TYPES_WITH_PART_SETS];
static const uint8_t *sReferenceCurves = nullptr;

static void Refuse(uint32_t id, const char *why)
{
    SysPrint(PRINT_CH_ALERT, "Car performance data: chunk 0x%08X refused: %s\n", id, why);
}

// The part sets of the next car type: a count and the entries; a count that runs past the
// chunk is cut to the entries that fit.
static void LoadPartSets(StoredPartSets *sets, const uint8_t *data, uint32_t size)
{
    // The slot stays zeroed here, so the car type simply has no sets.
    if (size < 4)
    {
        Refuse(BCHUNK_PERFORMANCE_PART_SETS, "no count");
        return;
    }
    uint32_t count;
    memcpy(&count, data, 4);
    // With 40 bytes, (40 - 4) / 16 gives 2 entries; a stored count of 3 is cut to 2.
    const uint32_t fits = (size - 4) / PERFORMANCE_PART_SET_SIZE;
    if (count > fits)
    {
        Refuse(BCHUNK_PERFORMANCE_PART_SETS, "count runs past the chunk; cut to what fits");
        count = fits;
    }
    sets->Count = (int)count;
    sets->First = count > 0 ? data + 4 : nullptr;
}

static void LoadRatingBounds(const uint8_t *data, uint32_t size)
{
    // A short chunk leaves the earlier bounds untouched.
    if (size < PERFORMANCE_RATING_BOUNDS * 4)
    {
        Refuse(BCHUNK_PERFORMANCE_RATING_BOUNDS, "shorter than 30 bounds");
        return;
    }
    memcpy(GetRatingBounds(), data, PERFORMANCE_RATING_BOUNDS * 4);
}

static void LoadReferenceCurves(const uint8_t *data, uint32_t size)
{
    // Alignment matters because GetReferenceCurve hands out a float pointer into this data; 268 is
    // a multiple of 4, so aligned data keeps every record aligned.
    if (size < REFERENCE_CURVE_COUNT * REFERENCE_CURVE_RECORD_SIZE)
        Refuse(BCHUNK_PERFORMANCE_REFERENCE_CURVES, "shorter than four curves");
    else if (((uintptr_t)data & 3) != 0)
        Refuse(BCHUNK_PERFORMANCE_REFERENCE_CURVES, "curves not 4-byte aligned");
    else
        sReferenceCurves = data;
}

int LoadCarPerformanceDataChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAR_PERFORMANCE_DATA)
        return 0;
    memset(sPartSets, 0, sizeof(sPartSets));
    sReferenceCurves = nullptr;
    // Part sets carry no car type of their own: the nth such child belongs to type n.
    int carType = 0;
    const uint8_t *p = chunk->GetData();
    const uint8_t *end = p + chunk->GetSize();
    while (end - p >= BCHUNK_HEADER_SIZE)
    {
        const bChunk *child = (const bChunk *)p;
        const uint32_t size = child->GetSize();
        // Children before an overrunning one stay loaded, and the handler still returns 1.
        if (size > (uint32_t)(end - p - BCHUNK_HEADER_SIZE))
        {
            Refuse(child->GetID(), "runs past its container");
            break;
        }
        switch (child->GetID())
        {
        case BCHUNK_PERFORMANCE_PART_SETS:
            if (carType < MAX_CAR_TYPES_WITH_PART_SETS)
                LoadPartSets(&sPartSets[carType], child->GetData(), size);
            // Counted even when the child was refused or has no slot, so later children keep their
            // car types.
            carType++;
            break;
        case BCHUNK_PERFORMANCE_RATING_BOUNDS:
            LoadRatingBounds(child->GetData(), size);
            break;
        case BCHUNK_PERFORMANCE_REFERENCE_CURVES:
            LoadReferenceCurves(child->GetData(), size);
            break;
        default:
            break;
        }
        p += BCHUNK_HEADER_SIZE + size;
    }
    return 1;
}

// The bundle's memory goes with the chunk, so the pointers into it go too; the copied rating
// bounds stay.
int UnloadCarPerformanceDataChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_CAR_PERFORMANCE_DATA)
        return 0;
    memset(sPartSets, 0, sizeof(sPartSets));
    sReferenceCurves = nullptr;
    return 1;
}

int GetStoredPartSets(int carType, const uint8_t **first)
{
    if (carType < 0 || carType >= MAX_CAR_TYPES_WITH_PART_SETS || sPartSets[carType].Count == 0)
    {
        *first = nullptr;
        return 0;
    }
    *first = sPartSets[carType].First;
    return sPartSets[carType].Count;
}

float GetPartSetScore(const uint8_t *entry)
{
    float score;
    memcpy(&score, entry, 4);
    return score;
}

bool GetReferenceCurve(int carClass, float *topSpeed, const float **values)
{
    // On failure the outputs are left unwritten.
    if (sReferenceCurves == nullptr || carClass < 0 || carClass >= REFERENCE_CURVE_COUNT)
        return false;
    // Class 2 starts at byte 536. The values begin at byte 12 of the record, and 12 + 64 * 4 fills
    // its 268 bytes.
    const uint8_t *record = sReferenceCurves + carClass * REFERENCE_CURVE_RECORD_SIZE;
    memcpy(topSpeed, record, 4);
    *values = (const float *)(record + 12);
    return true;
}
