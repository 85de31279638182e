// The stored records of the career database's tables. They are used where they lie in the
// bundle, so every layout is fixed; names and keys are 32-bit name hashes (bStringHash), name
// offsets are byte offsets into the database's string pool.
#pragma once

#include <cstddef>
#include <cstdint>

enum
{
    NUM_UNLOCK_CATEGORIES = 86,
    CAREER_EVENT_MAX_RACES = 4,
    CAREER_EVENT_MAX_OPPONENTS = 4,
    CAREER_STAGE_MAX_SPONSORS = 5,
    NUM_CAREER_STAGES = 8,
};

// Race kinds of an event.
enum
{
    CAREER_RACE_CIRCUIT = 0,
    CAREER_RACE_SPRINT = 1,
    CAREER_RACE_STREET = 2,
    CAREER_RACE_KIND_3 = 3,
    CAREER_RACE_DRAG = 4,
    CAREER_RACE_DRIFT = 5,
};

// Event classes.
enum
{
    CAREER_EVENT_SPONSOR = 1,
    CAREER_EVENT_ZEZ = 2,
    CAREER_EVENT_REGULAR = 3,
};

// Shop kinds.
enum
{
    CAREER_SHOP_GENERIC_PARTS = 0,
    CAREER_SHOP_PAINT = 1,
    CAREER_SHOP_PARTS = 2,
    CAREER_SHOP_PERFORMANCE = 3,
    CAREER_SHOP_CAR_DEALERSHIP = 4,
    CAREER_SHOP_AUDIO = 5,
    CAREER_SHOP_UNIQUE_PARTS = 6,
};

// One race of an event.
struct CareerRaceEntry
{
    int16_t TrackNumber;
    uint8_t Flags;          // bit 0: reversed; bit 1: open in the quick race without the event won
    uint8_t Value;          // copied into the race slot
};
static_assert(sizeof(CareerRaceEntry) == 4, "stored layout");

// How a listed opponent's car performs.
enum
{
    CAREER_OPPONENT_FIXED_TARGET = 0, // the entry's target level
    CAREER_OPPONENT_MATCHED = 1,      // matched to the player's car
    CAREER_OPPONENT_AS_BUILT = 2,     // the ride as it comes
    CAREER_OPPONENT_STAGE = 3,        // the current career stage's level
};

// One listed opponent of an event: the race's computer driver of the event's extra entrant.
struct CareerOpponentEntry
{
    uint16_t NameOffset;     // into the string pool
    uint8_t PerformanceMode; // CAREER_OPPONENT_*
    uint8_t TargetLevel;     // 0..10
    uint32_t Ride;           // a preset ride key, or bStringHash("RANDOM")
    uint8_t Levels[3];       // the AI level for AI skill 0..2
    uint8_t Flag;            // the driver's flag byte
};
static_assert(sizeof(CareerOpponentEntry) == 12, "stored layout");
static_assert(offsetof(CareerOpponentEntry, Ride) == 4, "stored layout");
static_assert(offsetof(CareerOpponentEntry, Flag) == 11, "stored layout");

struct CareerEventRecord
{
    uint16_t NameOffset;
    uint8_t Unused2[2];
    uint16_t SceneOffset;   // scene played after the event; empty string for none
    uint8_t Unused6[2];
    uint32_t Key;
    uint8_t RequirementKind;
    uint8_t IsSUV;
    uint8_t Unused14;
    uint8_t RaceKind;       // CAREER_RACE_*
    uint32_t RequirementValue;
    uint8_t Unused20[4];
    CareerRaceEntry Races[CAREER_EVENT_MAX_RACES];
    uint32_t StartZoneKey;
    uint32_t PresetRideKey; // 0: the player's own car
    int32_t CashReward;
    uint8_t EventClass;     // CAREER_EVENT_*
    uint8_t ObjectiveCount;
    int8_t TrafficLevel;
    uint8_t Stage;
    uint8_t ObjectiveKind;  // 4: enter the shop keyed ObjectiveKey
    uint8_t Unused57[3];
    uint32_t ObjectiveKey;
    uint16_t TitleOffset;
    uint8_t Unused66[2];
    // The extra entrants' opponents, as many as the extra entrant count (at most four listed).
    CareerOpponentEntry Opponents[CAREER_EVENT_MAX_OPPONENTS];
    uint8_t Unused116[8];
    uint8_t ExtraEntrantCount;
    int8_t AISkill;
    uint8_t RaceCount;      // race entries used, 0..4
    uint8_t IsAutomatic;
    uint8_t Unused128[4];
    uint32_t TitleTextKey;  // 0: the title name is shown
};
static_assert(sizeof(CareerEventRecord) == 136, "stored layout");
static_assert(offsetof(CareerEventRecord, Key) == 8, "stored layout");
static_assert(offsetof(CareerEventRecord, Races) == 24, "stored layout");
static_assert(offsetof(CareerEventRecord, EventClass) == 52, "stored layout");
static_assert(offsetof(CareerEventRecord, ObjectiveKey) == 60, "stored layout");
static_assert(offsetof(CareerEventRecord, Opponents) == 68, "stored layout");
static_assert(offsetof(CareerEventRecord, ExtraEntrantCount) == 124, "stored layout");
static_assert(offsetof(CareerEventRecord, TitleTextKey) == 132, "stored layout");

struct CareerShopRecord
{
    char Name[56];
    uint32_t Key;
    uint32_t ZoneKey;
    uint8_t Unused64[16];
    uint8_t Kind;           // CAREER_SHOP_*
    uint8_t NeedsEventEntry;
    uint8_t Unused82[34];
    int32_t ConditionValue;
    uint8_t Unused120[36];
    uint8_t ConditionKind;
    uint8_t OpenStage;
    uint8_t Unused158[2];

    // Whether the career meets the shop's condition (CareerShopConditions.cpp).
    bool MeetsCondition() const;
};
static_assert(sizeof(CareerShopRecord) == 160, "stored layout");
static_assert(offsetof(CareerShopRecord, Kind) == 80, "stored layout");
static_assert(offsetof(CareerShopRecord, ConditionValue) == 116, "stored layout");
static_assert(offsetof(CareerShopRecord, ConditionKind) == 156, "stored layout");

struct CareerNameRecord
{
    char Identifier[32];
    char Label[32];
    uint32_t Key;
};
static_assert(sizeof(CareerNameRecord) == 68, "stored layout");

struct CareerShowcaseItem
{
    uint32_t OpensOnTask;
    uint8_t Unused4[28];
    uint32_t Key;
    uint8_t Kind;           // 1, 3 magazine items; 2, 4 showcase items
    uint8_t Stage;
    uint8_t Unused38[2];
    uint32_t SubjectKey;
    uint32_t ZoneKey;
    float TimeLimit;        // seconds; 0 or less: untimed
    uint8_t Trigger;        // 0 none, 1 shop entered, 2 event completed
    uint8_t CountsForStage;
    uint8_t Unused54[2];
    uint32_t TriggerKey;
    float Rating;
};
static_assert(sizeof(CareerShowcaseItem) == 64, "stored layout");
static_assert(offsetof(CareerShowcaseItem, Key) == 32, "stored layout");
static_assert(offsetof(CareerShowcaseItem, Rating) == 60, "stored layout");

struct CareerSMSRecord
{
    uint16_t NameOffset;
    uint8_t TriggerType;
    uint8_t Category;      // the mailbox category of the archived message
    uint8_t NotifyAtOnce;
    uint8_t ColourKind;    // the phone icon's colour and the HUD's sender icon (SMSSenderIcons.h)
    uint8_t Unused6[2];
    int32_t Values[2];
    uint32_t SenderLabel;
};
static_assert(sizeof(CareerSMSRecord) == 20, "stored layout");
static_assert(offsetof(CareerSMSRecord, Values) == 8, "stored layout");
static_assert(offsetof(CareerSMSRecord, ColourKind) == 5, "stored layout");

struct SponsorRecord
{
    uint16_t NameOffset;
    uint16_t RacePay;
    uint8_t RaceCodes[4];   // 1 circuit, 2 drift, 3 drag, 4 sprint, 5 street, 0 none
    uint8_t Reserved[4];
    int16_t SigningBonus;
    int16_t Requirement;

    // The hash of "SPONSOR_%s" of the sponsor's name; 0 when the name is not in the pool.
    uint32_t GetTextKey() const;
};
static_assert(sizeof(SponsorRecord) == 16, "stored layout");

struct CareerStageRecord
{
    uint8_t Stage;
    int8_t SponsorCount;
    int16_t BonusCash;
    int16_t ShowcaseRewardFactor;
    uint8_t Unused6[2];
    uint32_t SponsorKeys[CAREER_STAGE_MAX_SPONSORS]; // the sponsors' name hashes
    int16_t SponsorRaces[CAREER_STAGE_MAX_SPONSORS];
    uint8_t Unused38[2];
    uint32_t CompletionEventKey;
    uint8_t Unused44[4];
    uint8_t RaceTargets[5]; // circuit, drag, street, drift, sprint
    uint8_t Unused53[2];
    uint8_t SUVTarget;
    uint8_t Unused56[9];
    int8_t MaxAutomaticEvents; // -1: no limit
    int16_t RaceCount;
    float StartValue;
    float EndValue;
    uint8_t Unused76[4];

    // The sponsor of slot 0..4 as resolved when the stage table was loaded; null when the slot's
    // name matched no sponsor, or outside the slots.
    const SponsorRecord *GetSponsor(int slot) const;
};
static_assert(sizeof(CareerStageRecord) == 80, "stored layout");
static_assert(offsetof(CareerStageRecord, SponsorKeys) == 8, "stored layout");
static_assert(offsetof(CareerStageRecord, SponsorRaces) == 28, "stored layout");
static_assert(offsetof(CareerStageRecord, CompletionEventKey) == 40, "stored layout");
static_assert(offsetof(CareerStageRecord, SUVTarget) == 55, "stored layout");
static_assert(offsetof(CareerStageRecord, MaxAutomaticEvents) == 65, "stored layout");
static_assert(offsetof(CareerStageRecord, StartValue) == 68, "stored layout");

struct CareerTaskRecord
{
    uint16_t NameOffset;
    uint16_t ZoneNameOffset;
    int16_t Stage;
    uint8_t Condition;      // 0 regular, 1 ZEZ, 2 bonus counter, 3 sponsor races
    uint8_t Threshold;
    uint32_t SMSKey;
    uint32_t ShowcaseKey;
    uint32_t TimeLimit;     // seconds
    uint8_t MessageKind;
    uint8_t Categories[3];  // 0 or 255: none
};
static_assert(sizeof(CareerTaskRecord) == 24, "stored layout");

struct PartUnlockLevel
{
    int16_t Points;
    int16_t Price;          // -1: none
    uint8_t ConditionKind;
    int8_t LevelNumber;
    uint8_t Reserved[2];
    int32_t ConditionValue;
};
static_assert(sizeof(PartUnlockLevel) == 12, "stored layout");

struct PartUnlockCategory
{
    int32_t Number;
    PartUnlockLevel Levels[3]; // levels 1..3
};
static_assert(sizeof(PartUnlockCategory) == 40, "stored layout");
static_assert(offsetof(PartUnlockCategory, Levels) == 4, "stored layout");

struct CashPickupRecord
{
    uint16_t Cash;
    uint8_t Condition;      // 1 stage above the value, 2 event keyed the value completed, else always
    uint8_t FlagIndex;
    int32_t ConditionValue;
    uint32_t ZoneKey;
};
static_assert(sizeof(CashPickupRecord) == 12, "stored layout");

struct CarUnlockRecord
{
    uint32_t CarTypeKey;
    uint32_t EventKeys[2];  // territory 0, every other territory
};
static_assert(sizeof(CarUnlockRecord) == 12, "stored layout");

// The project's extra-car table (sub-chunk 0x34A20): car key, record key and value.
struct ExtraCarTableEntry
{
    uint32_t CarKey;
    uint32_t RecordKey;
    int32_t Value;
};
static_assert(sizeof(ExtraCarTableEntry) == 12, "stored layout");
