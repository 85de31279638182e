#pragma once
// The choice of a scripted scene for a moment of a race: the scene choice tables (chunk 0x37070)
// list intro, ending, dyno/event, online-start and shop/start-line entries with their filters;
// availability records per event id narrow them down. A choice collects every entry that fits the
// race situation and picks one at random.
#include <cstdint>

enum SceneChoiceKind
{
    SCENE_CHOICE_INTRO = 0,
    SCENE_CHOICE_ENDING = 1,
    SCENE_CHOICE_EVENT = 2,
    SCENE_CHOICE_ONLINE_START = 3,
    SCENE_CHOICE_SHOP = 4,
};

const int SCENE_CHOICE_INTROS = 48;
const int SCENE_CHOICE_ENDINGS = 8;
const int SCENE_CHOICE_EVENTS = 2;
const int SCENE_CHOICE_ONLINE_STARTS = 8;
const int SCENE_CHOICE_SHOPS = 4;
const int SCENE_CHOICE_AVAILABILITY = 120;
// The tables' payload: counts, the five entry arrays and the two availability arrays.
const uint32_t SCENE_CHOICE_TABLES_SIZE = 2332 + SCENE_CHOICE_AVAILABILITY * 12;

#pragma pack(push, 1)
struct SceneChoiceIntro
{
    uint32_t SceneHash;
    uint8_t Param;
    uint8_t Flags; // 0x40 enabled; low bits the allowed human grid positions
    uint8_t MinRacers, MaxRacers;
    uint8_t StartKind;
    uint8_t Unused[3];
};
struct SceneChoiceEnding
{
    uint32_t SceneHash;
    uint8_t Param;
    uint8_t Flags; // 0x40 enabled, 0x80 shows a human winner
    uint8_t CastCar1, CastCar2;
};
struct SceneChoiceEvent
{
    uint32_t SceneHash;
    uint8_t Param;
    uint8_t Flags;
    uint16_t EventId;
    uint8_t Unused[8];
};
struct SceneChoiceOnlineStart
{
    uint32_t SceneHash;
    uint8_t Param;
    uint8_t Flags;
    uint8_t MinRacers, MaxRacers;
    uint8_t StartKind;
    uint8_t Unused[3];
    uint8_t ParamByGrid[8];
};
struct SceneChoiceShop
{
    uint32_t SceneHash;
    uint8_t Param;
    uint8_t Flags;
    uint8_t Kinds; // bit 0 shop scene, bit 1 start-line scene
    uint8_t Unused;
};
struct SceneChoiceAvailability
{
    uint16_t EventId;
    uint16_t OnlineStartMask;
    uint32_t IntroMask;
    uint16_t IntroMaskHigh;
    uint16_t EndingMask;
};
#pragma pack(pop)
static_assert(sizeof(SceneChoiceIntro) == 12 && sizeof(SceneChoiceEnding) == 8 && sizeof(SceneChoiceEvent) == 16 &&
                  sizeof(SceneChoiceOnlineStart) == 20 && sizeof(SceneChoiceShop) == 8 &&
                  sizeof(SceneChoiceAvailability) == 12,
              "choice table records");

// The tables read from a payload; counts above the arrays are cut to them.
struct SceneChoiceTables
{
    uint32_t Counts[7]; // intros, endings, events, online starts, shops, availability forward, other
    const SceneChoiceIntro *Intros;
    const SceneChoiceEnding *Endings;
    const SceneChoiceEvent *Events;
    const SceneChoiceOnlineStart *OnlineStarts;
    const SceneChoiceShop *Shops;
    const SceneChoiceAvailability *Availability[2];

    // False (with a message) for a payload shorter than the tables.
    bool Read(const uint8_t *payload, uint32_t size);
};

// What a choice looks at.
struct SceneChoiceSituation
{
    int32_t Racers;
    int32_t Humans;
    uint32_t HumanGridMask;     // bit p-1 for each human's grid position p
    int32_t EventId;
    int32_t TrackStartKind;
    bool CrowdEnable;
    bool TwoPlayer;
    int32_t Player1Grid;        // player 1's grid position (1-based)
    int32_t Player1Hydraulics;  // player 1's hydraulics level
    bool CareerEntrantMode;     // a career event whose flag at +13 is 1
    int32_t FERaceType;
    uint32_t OnlineSeed;
    int32_t LocalHumanGrid;     // grid position of the first local human racer (1-based; 0 none)
    // Endings.
    bool Online;
    bool WinnerIsLocalHuman;    // online
    bool WinnerIsPlayerCar;     // offline
    float WinnerStateValue;
    uint32_t FreeMemoryPool1;
};

struct SceneChoice
{
    uint32_t Hash;
    int32_t Param;
    int32_t Source; // kind + 1
    int32_t Index;
    float CountdownStep; // set by an online start without the crowd (0 otherwise)
};

struct NISSelector
{
    // Picks a scene of a kind for an event: direction code 1 forward, 2 reverse, 0 otherwise.
    // True when a scene was chosen (hash not 0). Shop choices read the two requests.
    static bool ChooseScene(const SceneChoiceTables &tables, const SceneChoiceSituation &s, int kind, int directionCode,
                            bool dynoRequest, bool startLineRequest, SceneChoice *out);
};

// The countdown step of an online start scene played without the crowd: (end - start) / 30 / 3.
float OnlineStartCountdownStep(uint32_t sceneHash);
