// The unlock-code manager.

#include "shell/UnlockCodes.h"

#include "base/StringHash.h"
#include "base/bString.h"

#include <cstring>

// Compares typed keys with a table of twenty code records and keeps which of them are unlocked.
// OnTypedKey stores keys in a ring and checks its newest part against each code; a match goes to
// EnterCode, which marks the record and hands reward kinds to GiveReward. The queries at the end
// read the same static table through TheUnlockCodeManager. Sound, cash and territory go through
// gUnlockCodeLinks, which is defined above the manager so that it is ready when the constructor
// asks for the territory.
const char *const UnlockSponsorNames[8] = {
    "SPONSOR_AUTOWERKE", "SPONSOR_STREETLINE", "SPONSOR_TORQUEWORX", "SPONSOR_NIGHTSHIFT",
    "SPONSOR_REDLINE", "SPONSOR_APEXGRIP", "SPONSOR_VOLTAGE", "SPONSOR_BOOSTLAB",
};

const char *const UnlockAdvertNames[5] = {
    "ADVERT_BILLBOARD_1", "ADVERT_BILLBOARD_2", "ADVERT_BILLBOARD_3", "ADVERT_BILLBOARD_4",
    "ADVERT_BILLBOARD_5",
};

static void NoSound() {}
static void NoReward() {}
static bool CashNotForbidden() { return false; }
static bool NoCash(int) { return false; }
static int TerritoryZero() { return 0; }

// With these defaults no cash is added even though it is not forbidden, and territory 0 leaves the
// first advert available.
static const UnlockCodeLinks kDefaultLinks = {NoSound, NoReward, CashNotForbidden, NoCash, TerritoryZero};
UnlockCodeLinks gUnlockCodeLinks = kDefaultLinks;

void ResetUnlockCodeLinks()
{
    gUnlockCodeLinks = kDefaultLinks;
}

enum
{
    REWARD_FLAG = 0,
    REWARD_CASH_A = 2,
    REWARD_SPECIAL_MODE = 3,
    REWARD_CASH_B = 4,
    BONUS_CASH_A = 200,
    BONUS_CASH_B = 1000,
    SCREEN_KIND_SPECIAL_A = 21,
    SCREEN_KIND_SPECIAL_B = 27,
};

// Group, value and the unlocked mark start at 0, persistent and available at 1; SetEntry gives the
// later records the same state.
#define CODE(text, kind, item) {text, kind, item, 0, 0, 0, 1, 1, 0}

// Entries 0 to 4 are constant data; 5 to 19 are filled on first construction.
static UnlockCode sCodes[UNLOCK_CODE_COUNT] = {
    CODE("holdsilverkites1", UNLOCK_KIND_PERFORMANCE_LEVEL, 1),
    CODE("holdsilverkites2", UNLOCK_KIND_PERFORMANCE_LEVEL, 2),
    CODE("tossquartzy1", UNLOCK_KIND_VISUAL_LEVEL, 2),
    CODE("tossquartzy2", UNLOCK_KIND_VISUAL_LEVEL, 2),
    CODE("lendmequilt", UNLOCK_KIND_SPONSOR, 0),
};
static bool sFilled;
static int32_t sBonusCashA;
static int32_t sBonusCashB;

static void SetEntry(int i, const char *code, int kind, int item)
{
    UnlockCode &c = sCodes[i];
    // Clearing the record first and copying at most 31 characters keeps a terminating zero in the
    // 32-byte code.
    memset(&c, 0, sizeof(c));
    strncpy(c.Code, code, sizeof(c.Code) - 1);
    c.Kind = kind;
    c.Item = item;
    c.Persistent = 1;
    c.Available = 1;
}

static int32_t NameHash(const char *name)
{
    return (int32_t)bStringHash(name);
}

// The rest of the table, written the first time the manager is built.
static void FillTable()
{
    // The code text of entry 4 is constant, but its item is a name hash worked out at run time.
    sCodes[4].Item = NameHash(UnlockSponsorNames[0]);
    static const char *const kSponsorCodes[7] = {"grabhorizon", "fixyour7", "quaintwaterfallsx", "murkylagoons",
                                                 "brightcaravanqx", "zingle", "wildplums"};
    // Sponsor names 1 to 7 go to entries 5 to 11, since name 0 belongs to entry 4; adverts take 12
    // to 16 and rewards 17 to 19.
    for (int i = 0; i < 7; i++)
        SetEntry(5 + i, kSponsorCodes[i], UNLOCK_KIND_SPONSOR, NameHash(UnlockSponsorNames[1 + i]));
    static const char *const kAdvertCodes[5] = {"pickupmoonrox", "riverlanternz", "hopscotch", "wishforzinc",
                                                "fetchpinwheel"};
    for (int i = 0; i < 5; i++)
        SetEntry(12 + i, kAdvertCodes[i], UNLOCK_KIND_ADVERT, NameHash(UnlockAdvertNames[i]));
    SetEntry(17, "lowtidejo", UNLOCK_KIND_REWARD, REWARD_CASH_A);
    SetEntry(18, "tossplank", UNLOCK_KIND_REWARD, REWARD_SPECIAL_MODE);
    SetEntry(19, "quietlyfern", UNLOCK_KIND_REWARD, REWARD_CASH_B);
}

UnlockCodeManager TheUnlockCodeManager;

static const int kDescriptor = 0;

UnlockCodeManager::UnlockCodeManager()
{
    Descriptor = &kDescriptor;
    Listening = 0;
    CodeEntered = 0;
    LastValue = 0;
    TypedCount = 0;
    Spare = 0;
    memset(Ring, 0, sizeof(Ring));
    // The table is static, so building another manager keeps the filled records and their unlocked
    // marks.
    if (!sFilled)
    {
        FillTable();
        sFilled = true;
    }
    Table = sCodes;
    Count = UNLOCK_CODE_COUNT;
    ApplyTerritory();
}

// Changes availability only: a record that is already unlocked stays so. The hash of the first
// advert name picks entry 12.
void UnlockCodeManager::ApplyTerritory()
{
    int32_t first = NameHash(UnlockAdvertNames[0]);
    bool allowed = gUnlockCodeLinks.GetTerritory() == 0;
    for (int i = 0; i < Count; i++)
        if (Table[i].Kind == UNLOCK_KIND_ADVERT && Table[i].Item == first)
            Table[i].Available = allowed ? 1 : 0;
}

void UnlockCodeManager::OnTypedKey(int character)
{
    if (!Listening)
        return;
    Ring[(uint32_t)TypedCount % UNLOCK_RING_SIZE] = (char)character;
    TypedCount++;
    for (int i = 0; i < Count; i++)
    {
        int n = (int)strnlen(Table[i].Code, sizeof(Table[i].Code));
        // An empty code would match at every key, and with fewer keys than the code has letters
        // the ring cannot hold it yet.
        if (n == 0 || TypedCount < n)
            continue;
        bool match = true;
        for (int j = 0; j < n && match; j++)
        {
            // The last n keys are read oldest first. With 35 keys typed and a code of 6 letters,
            // the slots are 29, 30, 31, 0, 1 and 2.
            char typed = Ring[(uint32_t)(TypedCount - n + j) % UNLOCK_RING_SIZE];
            match = bToUpper((unsigned char)Table[i].Code[j]) == bToUpper((unsigned char)typed);
        }
        // An accepted code sets TypedCount to 0, so the remaining codes fail the length test and
        // the same keys cannot enter two codes.
        if (match)
            EnterCode(i);
    }
}

void UnlockCodeManager::EnterCode(int index)
{
    if (index < 0 || index >= Count)
        return;
    UnlockCode &c = Table[index];
    if (!c.Available)
        return;
    if (!c.Unlocked)
        gUnlockCodeLinks.PlayConfirmSound();
    // This must come before the mark is set, because the group includes the entered code itself.
    // Group 0 means no group and relocks nothing.
    RelockGroup(c.Group);
    c.Unlocked = 1;
    if (c.Kind == UNLOCK_KIND_REWARD)
        GiveReward(c.Item);
    CodeEntered = 1;
    LastValue = c.Value;
    TypedCount = 0;
}

void UnlockCodeManager::RelockGroup(int group)
{
    if (group == 0)
        return;
    for (int i = 0; i < Count; i++)
        if (Table[i].Group == group)
            Table[i].Unlocked = 0;
}

// The bonus is assigned, not summed, so entering a code again leaves its recorded amount
// unchanged. It is recorded even when cash is forbidden. The special mode has no case here: its
// unlocked mark is what IsSpecialModeUnlocked reads.
void UnlockCodeManager::GiveReward(int reward)
{
    int amount = 0;
    switch (reward)
    {
    case REWARD_FLAG:
        gUnlockCodeLinks.SetRewardFlag();
        return;
    case REWARD_CASH_A:
        sBonusCashA = amount = BONUS_CASH_A;
        break;
    case REWARD_CASH_B:
        sBonusCashB = amount = BONUS_CASH_B;
        break;
    default:
        return;
    }
    if (!gUnlockCodeLinks.IsCashForbidden())
        gUnlockCodeLinks.AddCash(amount);
}

void UnlockCodeManager::ApplyPending()
{
    for (int i = 0; i < Count; i++)
        if (!Table[i].Persistent)
            Table[i].Unlocked = 0;
}

int UnlockCodeManager::IsUnlocked(int kind, int item) const
{
    for (int i = 0; i < Count; i++)
        if (Table[i].Kind == kind && Table[i].Item == item)
            return Table[i].Unlocked;
    return 0;
}

// Looks at the listed items only, whether or not their codes have been entered.
bool UnlockCodeManager::ListsKey(uint32_t key) const
{
    for (int i = 0; i < Count; i++)
        if ((Table[i].Kind == UNLOCK_KIND_SPONSOR || Table[i].Kind == UNLOCK_KIND_ADVERT) && (uint32_t)Table[i].Item == key)
            return true;
    return false;
}

bool IsKeyListedAsUnlockable(uint32_t key) { return TheUnlockCodeManager.ListsKey(key); }

bool IsSponsorUnlocked(int item) { return TheUnlockCodeManager.IsUnlocked(UNLOCK_KIND_SPONSOR, item) != 0; }
bool IsVisualLevelUnlocked(int level) { return TheUnlockCodeManager.IsUnlocked(UNLOCK_KIND_VISUAL_LEVEL, level) != 0; }
bool IsPerformanceLevelUnlocked(int level)
{
    return TheUnlockCodeManager.IsUnlocked(UNLOCK_KIND_PERFORMANCE_LEVEL, level) != 0;
}
bool IsAdvertUnlocked(int item) { return TheUnlockCodeManager.IsUnlocked(UNLOCK_KIND_ADVERT, item) != 0; }
bool IsSpecialModeUnlocked() { return TheUnlockCodeManager.IsUnlocked(UNLOCK_KIND_REWARD, REWARD_SPECIAL_MODE) != 0; }

bool IsSpecialModeFor(int screenKind)
{
    return IsSpecialModeUnlocked() && (screenKind == SCREEN_KIND_SPECIAL_A || screenKind == SCREEN_KIND_SPECIAL_B);
}

int GetUnlockBonusCash()
{
    return sBonusCashA + sBonusCashB;
}

// Availability is left as ApplyTerritory set it. Old characters may stay in the ring, but a
// TypedCount of 0 keeps them from being compared.
void ResetUnlockCodes()
{
    sBonusCashA = sBonusCashB = 0;
    UnlockCodeManager &m = TheUnlockCodeManager;
    for (int i = 0; i < m.Count; i++)
        m.Table[i].Unlocked = 0;
    m.Listening = 0;
    m.CodeEntered = 0;
    m.LastValue = 0;
    m.TypedCount = 0;
}
