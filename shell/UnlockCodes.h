#pragma once
#include "shell/UnlockCodeLinks.h"
// Secret codes typed on the keyboard while the front end listens. Each code
// unlocks an item (a parts level, a sponsor, an advert, a cash bonus or a
// special mode); the career and shop screens ask the manager what is
// unlocked.

#include <cstdint>

enum
{
    UNLOCK_KIND_VISUAL_LEVEL = 1,
    UNLOCK_KIND_PERFORMANCE_LEVEL = 2,
    UNLOCK_KIND_REWARD = 5,
    UNLOCK_KIND_SPONSOR = 6,
    UNLOCK_KIND_ADVERT = 7,
    UNLOCK_CODE_COUNT = 20,
    UNLOCK_RING_SIZE = 32,
};

struct UnlockCode
{
    char Code[32];
    int32_t Kind;
    int32_t Item;              // a level, a reward number or a name hash
    int32_t Group;             // entering a code relocks the rest of its group
    int32_t Value;
    uint8_t Unlocked;
    uint8_t Persistent;
    uint8_t Available;
    uint8_t Spare;
};
static_assert(sizeof(UnlockCode) == 52, "unlock code record is 52 bytes");

// The front end's sponsor and advert names behind the item hashes.
extern const char *const UnlockSponsorNames[8];
extern const char *const UnlockAdvertNames[5];

struct UnlockCodeManager
{
    const void *Descriptor;
    uint8_t Listening;
    uint8_t CodeEntered;
    int32_t LastValue;
    UnlockCode *Table;
    int32_t Count;
    char Ring[UNLOCK_RING_SIZE];
    int32_t TypedCount;
    int32_t Spare;

    UnlockCodeManager();

    void OnTypedKey(int character);
    void EnterCode(int index);
    void RelockGroup(int group);
    void GiveReward(int reward);
    void ApplyPending();
    int IsUnlocked(int kind, int item) const;
    // Whether a code of the sponsor or advert lists (the codes that unlock a part key) names the
    // key.
    bool ListsKey(uint32_t key) const;
    // Re-reads the territory rule of the first advert (construction does it
    // once; install settings may arrive later).
    void ApplyTerritory();
};

extern UnlockCodeManager TheUnlockCodeManager;

// Whether the key is one the codes unlock (held back until a garage car carries it).
bool IsKeyListedAsUnlockable(uint32_t key);
bool IsSponsorUnlocked(int item);
bool IsVisualLevelUnlocked(int level);
bool IsPerformanceLevelUnlocked(int level);
bool IsAdvertUnlocked(int item);
bool IsSpecialModeUnlocked();
bool IsSpecialModeFor(int screenKind);
int GetUnlockBonusCash();
// Clears the bonus amounts and relocks every code (a fresh profile, tests).
void ResetUnlockCodes();
