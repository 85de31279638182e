#pragma once
// The player's career: cash, the stage and its progress, which events, shops and items are
// known, offered, engaged or completed, the text-message mailbox, the last free-roam position and
// the notifier's saved part. One global record for the whole run; the profile carries its
// persistent part as one 10981-byte block, written and read field by field.
#include "fe/career/CareerEncounters.h"
#include "fe/career/CareerRaceEntrants.h"
#include "fe/career/TaskPartList.h"
#include "fe/career/WorldMapMarker.h"
#include "fe/career/SMSMailbox.h"
#include "fe/career/CareerIntro.h"

#include <cstdint>

struct TrackPathZone;
struct CareerEventRecord;
struct CareerShopRecord;
struct CareerShowcaseItem;
struct CareerTaskRecord;
struct CareerStageRecord;
struct CareerSMSRecord;
struct SponsorRecord;
struct CarPart;
struct CareerStatistics;
struct CashPickupRecord;
class RideInfo;
class GarageCarRecord;

enum
{
    CAREER_SAVE_BLOCK_SIZE = 10981,
    CAREER_STAGES = 8,
    CAREER_EVENT_ENTRIES = 384,
    CAREER_MAILBOX_ENTRIES = 256,
    CAREER_PICKUP_FLAGS = 256,
    CAREER_MESSAGE_ZONES = 128,
    CAREER_PICKUP_ZONES = 256,
    CAREER_ACTIVE_TASKS = 32,
    CAREER_OFFERED_EVENTS = 64,
    CAREER_OFFER_ICONS = 16,
    CAREER_STAGE_FLAGS = 16,
    CAREER_NOTIFIER_SAVE_SIZE = 400,
    CAREER_STAGE_REGULAR_RACES = 35,
    CAREER_STAGE_SPONSOR_RACES = 4,
    CAREER_STAGE_ZEZ_RACES = 10,
    CAREER_STAGE_FURTHER_WORDS = 6,
    CAREER_STAGE_SPONSORS = 5,
    CAREER_WORLD_MAP_MARKERS = 64,

    // Offer states of an event entry.
    CAREER_OFFER_NONE = 0,
    CAREER_OFFER_OFFERED = 1,
    CAREER_OFFER_OPEN = 2,
    // Progress states of an event entry.
    CAREER_PROGRESS_NONE = 0,
    CAREER_PROGRESS_COMPLETED = 1,
    CAREER_PROGRESS_ENGAGED = 2,
    CAREER_PROGRESS_SEEN = 3,
    CAREER_PROGRESS_LOST = 4,
    CAREER_PROGRESS_SHOP_VISITED = 5,

    // Intro states: 0 not started, 1..8 its steps, 9 done.
    CAREER_INTRO_DONE = 9,
};

// Where the player's car stood in free roam: the race launches start the player there while it
// is set.
struct CareerStartPlacement
{
    uint8_t Set;
    float Position[3];
    int16_t Heading;
};

// The progress of one stage.
struct CareerStageProgress
{
    uint32_t RegularRaces[CAREER_STAGE_REGULAR_RACES]; // keys of completed races
    uint32_t SponsorRaces[CAREER_STAGE_SPONSOR_RACES];
    uint32_t ZezRaces[CAREER_STAGE_ZEZ_RACES];
    uint32_t FurtherWords[CAREER_STAGE_FURTHER_WORDS]; // saved unchanged
    int32_t BonusCounter;
    float ScoreSum;
    int32_t ScoreCount;
    const SponsorRecord *Sponsors[CAREER_STAGE_SPONSORS]; // [0]: the signed sponsor
    uint8_t Complete;
    const CareerStageRecord *Stage;

    // Stage rules (CareerStages.cpp). Wins count the non-zero keys of each list.
    int CountRegularWins() const;
    int CountSponsorWins() const;
    int CountZEZWins() const;
    float GetAverageScore() const;
    void Init(int stage);
    void AddCompletedEvent(const CareerEventRecord *event);
    void AddRaceScore(float margin, const CareerEventRecord *event);
    float GetScaledValue() const;
    bool MeetsEventRequirement(const CareerEventRecord *event) const;
    bool AllShowcaseItemsDone() const;
};

// What the career knows of one event, shop, showcase item or task, by its key.
struct CareerEventEntry
{
    uint32_t Key;
    uint8_t OfferState;    // CAREER_OFFER_*
    uint8_t Flags;         // bit 0: the showcase item was started once
    uint8_t ProgressState; // CAREER_PROGRESS_*
    uint8_t Spare;
};

// Engage states.
enum
{
    ENGAGE_NONE = 0,
    ENGAGE_RUNNING = 1,      // the task's clock runs
    ENGAGE_SHOP_ENTERED = 2, // the target shop was entered
    ENGAGE_ITEM_REACHED = 3,
    ENGAGE_IN_UNIQUES = 4,   // in the uniques shop
    ENGAGE_DONE = 5,
    ENGAGE_FAILED = 6,       // the time ran out
    ENGAGE_CANCELLED = 7,
    ENGAGE_RESTARTING = 8,
};

// The engaged task: a timed delivery to a shop or showcase item (EngagedTask.cpp).
struct EngageContext
{
    int32_t Result;
    float TimeLeft;
    const CareerTaskRecord *Task;
    uint16_t Heading; // the player's car when the task started
    int32_t State;
    TaskPartList Parts; // what the task's shop offers, built on entering it

    void EngageTask(const CareerTaskRecord *task);
    // Per frame while running: the clock counts down by the frame time; at 0 the task fails.
    void UpdateEngagedTask(float dt);
    void FailEngagedTask();
    void CancelEngagedTask();
    void EndEngagedTask();
    void RestartEngagedTask();
    void OnTargetShopEntered(const CareerShopRecord *shop);
    // A marker for the task's target: the shop with the target key at its zone, else the
    // showcase item; false (and an empty marker) when neither stands on a zone.
    bool GetEngagedTaskMarker(WorldMapMarker *out) const;
    bool IsModeOne() const { return State == ENGAGE_RUNNING; }
    // The engaged task's reward was taken or declined: its entry completed, the engagement
    // cleared and the markers rebuilt.
    void FinishEvent();
};

// The showcase: the crib scene and the timed photo shoot of a showcase item (CareerShowcase.cpp).
struct ShowcaseContext
{
    int32_t State; // -1 idle
    uint8_t Flags[3]; // [2]: a showcase shoot is running
    uint32_t ItemKey;
    int32_t Unused;
    uint8_t Timed;
    float TimeLimit;
    float TimeLeft;
    uint8_t CribState;
    uint8_t CribState2;

    // The crib scene begins (screen exit 2) and ends (the player's car changed).
    void Begin();
    void End();
    bool IsActive() const { return CribState != 0; }
    bool GetFlag2() const { return CribState2 != 0; }
    void SetFlag2(bool on) { CribState2 = on ? 1 : 0; }
    // The shoot of an item starts: timed when its limit is above 0; the first shoot of an item
    // asks for the career result screen.
    void StartShoot(const TrackPathZone *zone, const CareerShowcaseItem *item);
    // Per frame in free roam while racing: a timed shoot's clock counts down, not below 0.
    void Update(float dt);
    // The item's shoot is done: the item completed and its marker gone.
    void Complete();
    // Items opened by entering any shop or this one, and by winning the event.
    void OnShopEntered(const CareerShopRecord *shop);
    void OnEventWon(const CareerEventRecord *event);
};

// The selected world-map marker and the copy of the previous selection.
struct CareerSelection
{
    const TrackPathZone *Zone;
    const CareerEventRecord *Event;
    const CareerShopRecord *Shop;
    const CareerShowcaseItem *Item;
    const CareerTaskRecord *Task;
};

// A plain record: zeroed at program start (and by value-initialisation), made a career by Reset.
struct CareerSaveData
{
    WorldMapMarker Markers[CAREER_WORLD_MAP_MARKERS];
    const TrackPathZone *MessageZones[CAREER_MESSAGE_ZONES];
    const TrackPathZone *PickupZones[CAREER_PICKUP_ZONES];
    EngageContext Engage;
    CareerRaceEntrants Entrants;
    ShowcaseContext Showcase;
    RandomEncounterCars Encounters;
    SMSMailbox Mailbox;
    int32_t Cash; // never negative
    uint8_t ResultPending;
    int32_t IntroState;
    int32_t IntroTime;
    uint8_t IntroMessageRead;
    uint8_t IntroFlag2;
    const CareerTaskRecord *ActiveTasks[CAREER_ACTIVE_TASKS];
    const CareerEventRecord *OfferedEvents[CAREER_OFFERED_EVENTS];
    uint8_t OfferCounts[CAREER_OFFER_ICONS];
    CareerStageProgress Stages[CAREER_STAGES];
    int32_t CurrentStage; // 0..7
    int32_t NumEntries;   // 0..384
    CareerEventEntry Entries[CAREER_EVENT_ENTRIES];
    const TrackPathZone *SelectedZone;
    CareerSelection PreviousSelection;
    const CareerEventRecord *SelectedEvent;
    const CareerTaskRecord *SelectedTask;
    const CareerShopRecord *SelectedShop;
    const CareerShowcaseItem *SelectedItem;
    int32_t RacesEngaged;
    const CareerEventRecord *EngagedEvent;
    const CareerShopRecord *VisitedShop;
    const CareerEventRecord *StoryEvent;
    // [0] the prologue has been seen; [1] set with the car slot; [2] set / [3] clear: stage 0 offers nothing
    uint8_t CareerFlags[4];
    uint32_t CareerCarSlot; // the key of the current career car slot
    uint8_t PositionValid;
    float Position[3];
    int32_t PositionSpare; // saved unchanged
    uint16_t Heading;
    float PlayTime; // seconds; -1.0 after reset
    uint8_t PickupTaken[CAREER_PICKUP_FLAGS];
    uint8_t StoryShopEntered;
    uint8_t StageFlags[CAREER_STAGE_FLAGS];
    uint8_t PauseExitStored;
    uint8_t RaceFinished; // the running career race was won and is over for the career
    uint8_t RaceEnded;    // the last career race ended through EndCareerRace
    uint8_t RaceAborted;  // the last career race was left through AbortCareerRace
    uint8_t NotifierSaved[CAREER_NOTIFIER_SAVE_SIZE];


    // Makes a fresh career (see the .cpp); with `recreateSlots` the first player's career car
    // slots are made anew.
    void Reset(bool recreateSlots);

    // The entry of a key, appended (zeroed, with the key) when none exists; null only when all
    // 384 entries are in use.
    CareerEventEntry *FindOrAddEventEntry(uint32_t key);
    CareerEventEntry *FindEventEntry(uint32_t key);
    const CareerEventEntry *FindEventEntry(uint32_t key) const;
    // Whether the key's entry exists and is completed.
    bool TestEventEntry(uint32_t key) const;

    int AddCash(int amount);
    bool IsResultPending() const { return ResultPending != 0; }
    void SetResultPending(bool flag) { ResultPending = flag ? 1 : 0; }

    // The selected marker copied into the previous selection; the selection cleared (the
    // showcase's running flag too when the cleared item is its current one); the copy's first
    // four pointers cleared.
    void SaveSelection();
    void ClearSelection();
    void ClearSelectionCopy();

    // Buys a part for the current career car: cash minus its price (clamped at 0), the part
    // recorded as owned and its price added to the car's spent total. A null part does nothing.
    void BuyPart(int slot, const CarPart *part);

    // The persistent block: CAREER_SAVE_BLOCK_SIZE bytes. Each returns the end of the block in
    // the buffer. ReadBlock takes back what the career database still knows: a count above 384 is
    // clamped, a stage outside 0..7 reads as 0; a short buffer (null returned) changes nothing.
    // A block read also gives the career notifier its saved part (its run-time fields fresh) and
    // takes the intro as done when the mailbox holds the intro's instruction (not saved itself).
    uint8_t *WriteBlock(uint8_t *buffer) const;
    const uint8_t *ReadBlock(const uint8_t *buffer, int length);
    // The notifier's saved part into the block's notifier bytes (before the block is written).
    void KeepNotifier();

    // The player car's position and heading kept, with the position-valid flag set; without a
    // player car nothing changes.
    void SavePosition();
    // A race starts: no engaged event, no career race running, the position valid (and stored in
    // a get-away race).
    void OnRaceStart();
    // The player leaves the career: the position valid (stored in free roam), an engaged task
    // dropped.
    void OnLeaveCareer();
    // The pause menu leaves a career race: the position stored in free roam and the pause-exit
    // flag set; no engaged event, no career race running, an engaged task dropped.
    void OnPauseExit();
    // Drops the engaged task: its target's entry no longer offered, the engage state 0.
    void DropEngagedTask();
    // At program exit: the owned entrant objects.
    static void DestroyGlobal();

    // The score the running race earns: by the margin for the engaged event when the player won,
    // else 0.
    float GetRunningRaceScore() const;
    // Fills the player's ride: the preset ride the engaged event (else the story event) names, on
    // dummy skin 1; without either (or when the data lacks it) the player's selected garage car.
    // False when the ride has no car.
    bool BuildEventRideInfo(RideInfo *ride, int flags) const;
    // The career car slot of the first garage with the current key; null when none.
    GarageCarRecord *GetCurrentCareerCar() const;
    // The visual rating (0..10) of the current career car's ride; 0 without a current car.
    float GetCareerCarReputation() const;
    // The current stage's showcase items of kinds 2 and 4 open while the career car's reputation
    // reaches their needed rating (the first time, the key messages of that rating arrive and the
    // item's entry is made; the notifier hears of the item) and close while it does not; the
    // notifier keeps the highest rating still needed (CareerShowcase.cpp).
    void RefreshShowcaseRatings();
    void SetCurrentCareerCar(uint32_t key);
    // Stage queries (stage 0..7; false or 0 outside): the stage-complete flag, the stage's bonus
    // cash, the cash reward of its first ZEZ race in table order.
    bool GetStageCompleteFlag(int stage) const;
    int GetStageBonusCash(int stage) const;
    int GetStageZEZReward(int stage) const;
    // How many of the 16 stage flags are clear.
    int CountClearedFlags() const;

    // Markers (CareerMarkers.cpp). ClearMarkers empties the 64 markers and the message and pickup
    // zone lists; RebuildMarkers makes them anew from the career's state (and traces them, with
    // the career traced), RebuildMarkerList without the trace.
    void ClearMarkers();
    void RebuildMarkers();
    void RebuildMarkerList();
    // In career mode the next non-empty marker after the given one (from the first for null);
    // null at the end and outside career mode.
    const WorldMapMarker *NextActiveMarker(const WorldMapMarker *after) const;
    bool IsSelectionAvailable() const;
    // The player engages the marker standing on a zone: a selectable marker there becomes the
    // selection, saved for the engage dialogs. False (nothing selected) when there is none or the
    // selection is not available.
    bool SelectMarkerAtZone(const TrackPathZone *zone);
    // The entry of the record's key (at offset 8) gets progress state 3 (seen).
    void MarkEntrySeen(const void *record);
    // The story event's objective shop becomes the navigation target (see the .cpp).
    void TargetStoryEvent(uint32_t key);
    void TargetDDayEventB();
    // The scene to play after a career race; false when none (buffer of 64).
    bool GetEndSceneName(bool stageChanged, char *buffer) const;
    // Cash pickups (CareerPickups.cpp).
    bool IsPickupAvailable(const CashPickupRecord *pickup) const;
    void RefreshPickups();
    void CollectPickup(const TrackPathZone *zone);

    // The career controller (CareerController.cpp).
    void EventWon(uint32_t key);
    void BeginEvent(const CareerEventRecord *event);
    void BeginStoryEvent(const CareerEventRecord *event);
    void OnShopEntered(const CareerShopRecord *shop);
    void RecordRaceFinish(const RacerInfo *results, int count);
    void FinishEngagedRace();
    bool EndCareerRace(char *sceneName);
    // Back in free roam after a race: the navigation target goes to story event B, the database is
    // checked, the selection copy forgets its records, the showcase ratings are refreshed and the
    // markers rebuilt.
    void BackInFreeRoam();
    void AbortCareerRace();
    // Once a frame from the front end's service step.
    void Update(float worldDt, float frameDt);
    void ApplyStageBonus(bool add);
    void EngageTaskFromMessage(const CareerTaskRecord *task);
    void BuyCarIntoSlot(int slot, uint32_t carKey);
    // The preset ride the career makes the player drive: the engaged event's, else the story
    // event's; 0 when neither names one.
    uint32_t GetForcedPresetRide() const;
    // The player's kept free-roam position and heading; false when none is kept.
    bool GetStartPlacement(CareerStartPlacement *out) const;
    // The current stage's level for opponents that follow the stage: its scaled value (0 for a
    // stage outside 0..7).
    float GetCurrentStageLevel() const;

    // The progress record of the current stage; null for a stage outside 0..7.
    CareerStageProgress *GetCurrentStageProgress();
    const CareerStageProgress *GetCurrentStageProgress() const;

    // Stages and sponsors (CareerStages.cpp).
    bool AllStageEventsDone(int stage) const;
    int CountSignedStages() const;
    void SignSponsor(const SponsorRecord *sponsor);
    void AdvanceStage(int from);
    void EventLost(uint32_t key);
    void UnlockNextCareerSlot();
    // The offered events and active tasks rebuilt (CareerOffers.cpp).
    void RefreshOffers();
    // Messages (SMSMailboxTriggers.cpp): the race flow's request messages; a zone's message
    // delivered and its cash paid once; the zone-message zones refilled (type 18 zones whose
    // message is pending, at most 128); the current stage's task messages of the stage bonus
    // (when the flag is set) and of the regular wins.
    void OnRequestMessages();
    void OnZoneEntered(const TrackPathZone *zone);
    void RefreshZoneMessageZones();
    void SendStageBonusTaskMessages(bool flag);
    void SendWinTaskMessages();
    // The career status screen's figures (CareerStatistics.cpp).
    void GetStatistics(CareerStatistics *out) const;
};
extern CareerSaveData TheCareerSaveData;
