#pragma once
// What the customisation model reads of the career and garage screens and the menus above it:
// the garage car display and camera, the player's cash, the career unlock tests, the current
// career event, the magazine page table and the memory-card requests, and the real-time clock.
// The owners install their entries at start-up; until then they answer as if no screen were up
// (nothing shown, no cash, everything unlocked, no career event, no magazines).
#include <cstdint>

class IconOption;
class IconScrollerMenu;
class RideInfo;
struct CarPart;

// What the career notifier reads of a career event record.
struct CareerEventFacts
{
    uint32_t NameHash;     // the hash of the event's name
    uint8_t IntroDone;     // the record's byte 80
    uint8_t MegaLowClass;  // the record's class is "CC_MEGALOW"
    uint8_t Byte52;        // the record's byte 52 (follow-up flag)
    uint8_t Stage;         // the record's byte 55
    uint8_t IsStageFinal;  // the event is the final event of its stage
};

// A magazine record (64 bytes in the career's table): its four page textures, the environment
// map, its name (16 characters, not always terminated), its id at byte 40, for a cover car the
// garage scene and the door flags, and its kind (1 or 3: a reward magazine, 2 or 4: one to pick).
struct MagazinePageRecord
{
    uint32_t TextureKeys[4];   // the four page textures
    uint32_t EnvironmentMap;   // 0: none; else the key of its name (see GetEnvironmentMapName)
    uint32_t SceneKey;         // the cover car's garage scene record
    char Name[16];             // +24
    int32_t Id;                // +40
    uint8_t HasCoverCar;
    uint8_t DoorFlags;         // bit 0 part 0, bit 1 part 2, bit 2 part 3, bit 3 part 1
    uint8_t Kind;              // +46
    uint8_t Reserved47[17];
};
static_assert(sizeof(MagazinePageRecord) == 64, "magazine page record");
static_assert(__builtin_offsetof(MagazinePageRecord, Id) == 40, "magazine page record");
static_assert(__builtin_offsetof(MagazinePageRecord, Kind) == 46, "magazine page record");

enum
{
    UNIQUE_PART_ENTRIES_MAX = 64,
};

// The entries a unique-part menu offers, as the shop gives them for its screen: performance
// categories 0..8 (category mode) or the parts of one slot.
struct UniquePartEntries
{
    uint8_t CategoryMode;
    int32_t Slot;  // the slot the screen shows (parts only)
    int32_t Count;
    int32_t Categories[UNIQUE_PART_ENTRIES_MAX];
    const CarPart *Parts[UNIQUE_PART_ENTRIES_MAX];
};

struct CustomizationLinks
{
    // Shows a ride on the garage car display (1 or 2).
    void (*SetGarageCar)(const RideInfo *ride, int display, int flag);
    // Opens or closes body part 0..3 of the garage car.
    void (*GarageAnimateCarPart)(int part, bool open, float speed);
    void (*SetGarageCameraView)(uint32_t view, uint32_t target, int player, int flag);
    // Whether the player car model of the car type is loaded.
    bool (*IsPlayerCarModelReady)(int carType);
    // The career unlock test of a category at a level for a race-mode mask.
    bool (*IsUnlockedByCareer)(int modeMask, int category, int level);
    int (*GetCash)();
    void (*SetCash)(int cash);
    // The current career event; false when there is none.
    bool (*GetCurrentCareerEvent)(CareerEventFacts *out);
    // The magazine page table and its count; the default record follows the table.
    const MagazinePageRecord *(*GetMagazineTable)(int *count, const MagazinePageRecord **defaultRecord);
    // The name of an environment map of a magazine page ("%s" of "FRONTEND\\ENVMAPS\\%s.BIN").
    const char *(*GetEnvironmentMapName)(uint32_t map);
    // Sets the garage scene (its twelve words) of a page's cover car.
    void (*SetGarageScene)(const MagazinePageRecord *page);
    // The memory-card request and the operation that carries it out.
    void (*MemcardManagerSetRequest)(int operation, int value, const void *data, int extra);
    void (*StartMemcardOperation)(const char *package, int flags);
    // The real-time clock in 1/4000 s ticks.
    uint32_t (*GetRealTicks)();

    // The reaction of the shop screens' own option classes (SHOP_REACTION_*) to a menu message.
    void (*ReactShopOption)(int reaction, IconOption *option, const char *package, uint32_t message);
    // Whether the online car lot can be entered.
    bool (*IsOnlineCarLotAvailable)();
    // The unlock tests of the menus: career or unlock code (mask, id, level); the unlock-all flag;
    // the career test (mask, id); the online test (mask, id, player); a part's test (mask, slot,
    // part, player).
    bool (*IsUnlockedByCareerOrCode)(int modeMask, int id, int level);
    bool (*IsUnlockAll)();
    bool (*IsCareerUnlocked)(int modeMask, int id);
    bool (*IsOnlineUnlocked)(int modeMask, int id, int player);
    bool (*IsPartUnlocked)(int modeMask, int slot, const CarPart *part, int player);
    // The player's car in the race options of the profile (0: none), and setting it.
    uint32_t (*GetRaceOptionsCar)(int player);
    void (*SetRaceOptionsCar)(int player, uint32_t key);
    // Queues the garage package when it is not loaded.
    void (*EnsureGarageLoaded)();
    // The visual rating points of a part of a car type in a slot.
    int (*GetPartRatingValue)(int carType, int slot, const CarPart *part);
    // The unlock state of a magazine id in the career's unlock list (0: not listed).
    int (*GetMagazineUnlockState)(int id);
    // Launches the race the race options describe (leaving a world shop for free roam).
    void (*LaunchRaceFromFE)();
    // Launches the test drive of the shop's car.
    void (*LaunchTestTrack)();
    // Redraws the shop's reputation meter: the owned ride's value and, when visible, the
    // preview's for comparison.
    void (*RefreshAssetMeter)(float value, float compared, bool compareVisible);
    // The shop's list of entries for a unique-part menu of a screen, with the screen's mode;
    // an empty list when the shop offers none.
    void (*GetUniquePartEntries)(const IconScrollerMenu *menu, UniquePartEntries *out);
};

// The reactions of the shop screens' own options.
enum
{
    SHOP_REACTION_CATEGORY_EXTRA = 1, // the extra option of the category menus
    SHOP_REACTION_UNIQUE_PART = 2,
    SHOP_REACTION_VINYL_LAYER = 3,
    SHOP_REACTION_DYNO_SHOP = 4,       // the dyno main menu's second option
    SHOP_REACTION_DYNO_CHART = 5,      // the dyno main menu's fourth option
    SHOP_REACTION_DYNO_SELECTABLE = 6, // the selectable option of the dyno and tuning menus
    SHOP_REACTION_GO_TO_SETTING = 7,
    SHOP_REACTION_SAVE_CHANGES = 8,
    SHOP_REACTION_TUNING_CATEGORY = 9,
};

extern CustomizationLinks gCustomizationLinks;

// Puts every link back to its default answer.
void ResetCustomizationLinks();
