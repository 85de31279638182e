#pragma once
// What the garage and profile records read of the career and the front end above them: the
// career code's extra-car and sponsor tables, the front end's current car, the unlock categories
// and prices of parts, and the career block of the profile blob. The career installs its entries
// at start-up; until then they answer as if no career were loaded (no tables, no current car,
// category 0, price 0, an empty career block).
#include <cstdint>

struct CarPart;

enum
{
    GARAGE_EXTRA_CAR_COUNT = 6,
    GARAGE_SPONSOR_TABLE_SIZE = 4,
    CAREER_SAVE_DATA_SIZE = 10981,
};

struct GarageLinks
{
    // Entry `index` (0..5) of the career code's extra-car table; false when it has none.
    bool (*GetExtraCar)(int index, uint32_t *carKey, uint32_t *recordKey, int32_t *value);
    // The name of sponsor `index` (0..3) of the career's sponsor table; null when none.
    const char *(*GetSponsorName)(int index);
    // The front end's current car key (0 when none is set), and storing it (sets its set flag).
    uint32_t (*GetCurrentCarKey)();
    void (*SetCurrentCarKey)(uint32_t key);
    // The unlock category 0..86 of a part in a slot.
    int (*PartSlotToUnlockCategory)(int slot, const CarPart *part);
    // The price of a part in a slot from the career database (0 when it has none).
    int (*GetPartUnlockValue)(int slot, const CarPart *part);
    // The career block of the profile blob (CAREER_SAVE_DATA_SIZE bytes): Write fills exactly
    // that many bytes; Read takes them back and answers false (keeping its data) when refused,
    // with why as a phrase ("its career ...") in *why.
    void (*WriteCareerSaveData)(uint8_t *out);
    bool (*ReadCareerSaveData)(const uint8_t *in, const char **why);
    // A fresh career, when the profile takes its defaults (after the garages' reset).
    void (*ResetCareerSaveData)();
};

extern GarageLinks gGarageLinks;

// Puts every link back to its default answer.
void ResetGarageLinks();
