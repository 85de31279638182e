#pragma once
// The dialogs over the running world when the player drives into a career marker: a race
// (`RaceEngageDialog`), a shop or a failed task (`EngageShopDialog`, whose closed shops answer
// with a picture, `DEMO_ShopPreview`) or a task's or showcase item's message
// (`EventEngageDialog`). Each ends by handing its result to the race coordinator.
#include <cstdint>

#include "fe/garage/TrackMapDisplay.h"
#include "feng/screens/MenuScreen.h"

struct FEObject;

#define ENGAGE_EVENT_PACKAGE "UI_EngageEventDialog.fng"
#define ENGAGE_SHOP_PACKAGE "UI_EngageShopDialog.fng"
#define ENGAGE_RACE_PACKAGE "UI_EngageRaceDialog.fng"
#define SHOP_PREVIEW_PACKAGE "DEMO_ShopPreview.fng"

enum : uint32_t
{
    ENGAGE_ACCEPT_BUTTON = 0xD72F002A,
    ENGAGE_CANCEL_BUTTON = 0x63857DE0,
    ENGAGE_THIRD_BUTTON = 0xB8A7C6CE,
    ENGAGE_TITLE = 0x2C167533,
    ENGAGE_BODY = 0xDE075B62,
    ENGAGE_SENDER = 0xFECED617,
    ENGAGE_RACE_KIND = 0x15E1351B,
    ENGAGE_DISTANCE = 0x080C9DAA,
    ENGAGE_MAP_IMAGE = 0x0F365871,
    ENGAGE_SHOP_BODY = 0x04A04E7C,
    ENGAGE_SHOP_NAME = 0x02EDBDE5,
    SHOP_PREVIEW_PICTURE = 0x7F23EA83,
    SHOP_PREVIEW_TITLE = 0xC5FBC710,
};

// The shop flow's state.
struct EngageShopState
{
    uint8_t Visiting;
    uint8_t ShopScene;
};
extern EngageShopState TheEngageShop;

// The dialog that fits the engaged selection (null for none), pushed and popped by the in-game
// screen of the engage.
const char *EngageDialogPackage();
void PushEngageDialog();
void PopEngageDialog();
bool IsVisitingShop();
bool EnterEngagedShop(bool visiting);
void ExitEngagedShop();
void GoToShopScreens();
void BeginEngagedRace();
// Plays the event's engage scene ("Scene20" in any case followed by "DriftTut"), replacing the
// dialog's package by the movie's; the movie's end action begins the race.
void PlayEngageSceneMovie(const char *package, const char *scene);

// What the dialogs share: whether the engaged task failed (its result is set), the screen exit
// handed to the race coordinator, left focusing accept and right cancel (the sound plays when the
// focus moved, or always), and the notifier told that a dialog shows (with the engaged showcase
// item's kind and subject, or without).
bool IsEngagedTaskFailed();
void QueueEngageScreenExit(int code);
void FocusEngageButton(const char *package, bool left, bool soundAlways);
void NotifyEngageDialogShown(bool withItem);

// The race kind name and title labels of an event's class, SUV byte and race kind.
void GetEngageRaceLabels(int eventClass, int isSUV, int raceKind, uint32_t *kindName, uint32_t *title);

class EventEngageDialog : public MenuScreen
{
  public:
    explicit EventEngageDialog(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package, int suggested) override;
};

class EngageShopDialog : public MenuScreen
{
  public:
    uint8_t Declined = 0;

    explicit EngageShopDialog(const FEScreenCreateData *data);
    ~EngageShopDialog() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package, int suggested) override;
};

// The event's track map shows through the track map display, whole, once its bundle has loaded.
class RaceEngageDialog : public MenuScreen
{
  public:
    uint8_t Answered = 0;
    int32_t TrackNumber = 0;
    TrackMapView MapView;
    TrackMapDisplay *Map = nullptr; // null without an engaged event

    explicit RaceEngageDialog(const FEScreenCreateData *data);
    // The display goes with the dialog: a load in flight is waited for, the map's bundle unloaded.
    ~RaceEngageDialog() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t message, FEObject *object, uint32_t parameter, FEPackage *package, int suggested) override;
    void Accept();
    void Decline();
};

class DEMO_ShopPreview : public MenuScreen
{
  public:
    uint8_t Closing = 0;
    uint32_t Picture = 0;

    explicit DEMO_ShopPreview(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
};

// Registers the dialogs' creators (start-up).
void RegisterEngageDialogs();
