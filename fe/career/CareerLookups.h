#pragma once
// What the career save data and the unlock tests ask of the career database's records, of the
// world map's shop test and of the unlock codes above this library. The owners install their
// entries at start-up; until then the loaded database's sponsors, events, stages, messages and
// showcase items are found, every shop counts as open, no code is entered, no starting cash
// is granted and no part key is listed as unlockable.
#include <cstdint>

struct CareerEventRecord;
struct CareerStageRecord;
struct SponsorRecord;
struct CareerSMSRecord;
struct CareerShowcaseItem;

// The unlock-code kinds the career asks about.
enum
{
    UNLOCK_CODE_VISUAL_LEVEL = 1,
    UNLOCK_CODE_PERFORMANCE_LEVEL = 2,
    UNLOCK_CODE_REWARD = 5,
    UNLOCK_CODE_CAR = 6,
    UNLOCK_CODE_PART = 7,
};

struct CareerLookups
{
    // The sponsor whose name hashes to the value (null for 0), and that hash of a sponsor.
    const SponsorRecord *(*FindSponsorByName)(uint32_t hash);
    uint32_t (*GetSponsorNameHash)(const SponsorRecord *sponsor);
    // The event with the key, and the key of an event.
    const CareerEventRecord *(*FindEventRecord)(uint32_t key);
    uint32_t (*GetEventKey)(const CareerEventRecord *event);
    // The stage record of a stage number and the stage number of a record.
    const CareerStageRecord *(*FindStageRecord)(int stage);
    int (*GetStageNumber)(const CareerStageRecord *record);
    // The text message whose name hashes to the value (null for 0), and that hash of a message.
    const CareerSMSRecord *(*FindSMSRecordByName)(uint32_t hash);
    uint32_t (*GetSMSNameHash)(const CareerSMSRecord *message);
    // The key of a showcase item.
    uint32_t (*GetShowcaseItemKey)(const CareerShowcaseItem *item);
    // Whether the shop with the key is open on the world map.
    bool (*IsShopOpen)(uint32_t key);
    // Whether the unlock-code manager has an item of a code kind unlocked; category 68's own
    // switch; the cash the entered codes grant a new career.
    bool (*IsCodeUnlocked)(int kind, int item);
    bool (*IsCategory68Unlocked)();
    int (*GetStartingCash)();
    // Whether a part key is one the unlock codes list as unlockable (only those are held back
    // until a garage car carries them).
    bool (*IsKeyListedAsUnlockable)(uint32_t key);
};

extern CareerLookups gCareerLookups;

// Puts every entry back to its default answer.
void ResetCareerLookups();
