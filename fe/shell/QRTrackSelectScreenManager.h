#pragma once
// The quick race's set-up flow: the mode select, the track select and the mode options, one step
// each. The flow knows, for each step, which package comes next when the player goes forward or
// back, and ends when it leaves through one of its exits: forward to the car select (online: the
// game room), back to the main menu (online: the lobby). One flow exists at most.
#include <cstdint>

#include "base/bList.h"

#define QR_MODE_SELECT_PACKAGE "UI_QRModeSelect.fng"
#define QR_MODE_OPTIONS_PACKAGE "UI_QRModeOptions.fng"
#define QR_TRACK_SELECT_PACKAGE "UI_QRTrackSelect.fng"
#define QR_FLOW_CAR_SELECT_PACKAGE "UI_QRCarSelect.fng"
#define QR_FLOW_MAIN_MENU_PACKAGE "UI_Main.fng"
#define QR_FLOW_LOBBY_PACKAGE "PC_OL_Lobby.fng"
#define QR_FLOW_GAME_ROOM_PACKAGE "PC_OL_GameRoom.fng"

enum
{
    QR_FLOW_TWO_PLAYER_MODE = 4,     // the two-player quick race's game mode
    QR_FLOW_ONLINE_MODE = 8,         // the online game modes
    QR_FLOW_ONLINE_LOBBY_MODE = 512,
    QR_FLOW_POINTS_RACE = 8,         // the points race, which has no track to choose
    QR_FLOW_FREE_ROAM = 9,           // free roam, which has no track or options to choose
    QR_FLOW_PRESET_TRACKS = 4,       // the online points race's preset tracks 4091..4094
};

class QRTrackSelectScreenManager;

// A step's forward or back: the package that comes next.
typedef const char *(*QRFlowOperation)(const QRTrackSelectScreenManager &manager);

// A step of the flow: its package and what comes after it either way.
struct QRFlowStep : bNode
{
    const char *Package;
    QRFlowOperation Forward;
    QRFlowOperation Back;
};

class QRTrackSelectScreenManager
{
  public:
    QRTrackSelectScreenManager(const char *backExit, const char *forwardExit);
    virtual ~QRTrackSelectScreenManager();
    QRTrackSelectScreenManager(const QRTrackSelectScreenManager &) = delete;
    QRTrackSelectScreenManager &operator=(const QRTrackSelectScreenManager &) = delete;

    // Adds a step unless its package is listed already; false when it was not added.
    bool AddStep(const char *package, QRFlowOperation forward, QRFlowOperation back);
    // The step of a package (compared without regard to case); null when none.
    QRFlowStep *FindStep(const char *package) const;
    // Makes the step of the package current (null when the package is no step).
    void SetCurrentStep(const char *package);
    // Leaves the package on screen forward or back; leaving through the exit of that way ends the
    // flow (the manager is gone when these return). Without a current step nothing happens.
    static void GoForward();
    static void GoBack();
    // Makes the step current and switches the from-package to it; nothing when it is no step.
    void JumpTo(const char *from, const char *step);

    bList Steps;
    QRFlowStep *Current = nullptr;
    const char *BackExit;
    const char *ForwardExit;
};

// The flow, null when none.
extern QRTrackSelectScreenManager *gQRTrackSelectScreenManager;

// Creates the flow when none exists: the exits of the current game mode, its three steps, the
// mode select current. False when none could be made.
bool CreateQRTrackSelectScreenManager();
// Ends the flow, if any.
void DeleteQRTrackSelectScreenManager();
// The car select's back: without a flow, one is made on the step the race type returns to (the
// options, the mode select for free roam, else the track select) and the from-package switched
// to it. With a flow under way nothing happens.
void ResumeQuickRaceSetup(const char *from);
// Chooses the race type: the online race kind in the online game modes, else the race options'
// race type; then two players and two opponents in the two-player mode, else one player and
// three opponents (five for race type 4).
void SelectRaceType(int type);

// Whether the game mode is one of the online ones.
bool QRFlowIsOnline(int gameMode);
