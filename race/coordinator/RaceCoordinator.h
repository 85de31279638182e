#pragma once
// The race coordinator: the in-game state machine of a race (loading, camera
// fly-by, pre-race scene, racing, instant replay, pause and its menus,
// post-race screens, the tutorial dialog). Its state changes only through
// small queued messages that the main loop, the in-race screens, the players,
// the game flow and the replay code send; it makes and destroys the objects of
// a race (replay manager, race, world, players). One coordinator exists from
// the first region load on; a global pointer publishes it.
#include "base/bList.h"

#include <cstdint>

struct CarState;
struct SlotPool;
struct SnapshotStream;

enum RaceCoordinatorState
{
    RCSTATE_NONE = 0,
    RCSTATE_LOADING = 1,
    RCSTATE_CAMERA_FLYBY = 2,
    RCSTATE_PRERACE = 3,
    RCSTATE_RACE_IN_PROGRESS = 4,
    RCSTATE_INSTANT_REPLAY = 5,
    RCSTATE_PAUSE = 6,
    RCSTATE_POSTRACE = 7,
    RCSTATE_TUTORIAL = 8,
    RCSTATE_COUNT = 9,
};

enum RaceCoordinatorMessage
{
    RCMSG_ENTER = 1,
    RCMSG_LEAVE = 2,
    RCMSG_UPDATE = 3,
    RCMSG_RELOAD = 4,
    RCMSG_START = 5,
    RCMSG_SKIP = 6,
    RCMSG_PAUSE = 7,
    RCMSG_MENU_RESULT = 8,
    RCMSG_EXIT_9 = 9,
    RCMSG_EXIT_10 = 10,
    RCMSG_QUIT = 11,
    RCMSG_REPLAY_DONE = 12,
    RCMSG_OPEN_INBOX = 13,
    RCMSG_DIALOG_DONE = 14,
    RCMSG_ENGAGE_EXIT = 15,
    RCMSG_EXIT_16 = 16,
    RCMSG_OPEN_STATUS = 17,
    RCMSG_OPEN_WORLD_MAP = 18,
    RCMSG_OPEN_STATUS_MASTER = 19,
    RCMSG_OPEN_PAUSE_SCREEN = 20,
    RCMSG_UNLOAD = 21,
    RCMSG_QUIT_RACE = 22,
    RCMSG_IDLE_TIMEOUT = 23,
    // An in-game screen's exit (phone, engage dialogs, world map, status, showcase, tuning) with its
    // result code: the menu result the pause state takes, which closes the screen and resumes or
    // leaves the race.
    RC_MESSAGE_SCREEN_EXIT = RCMSG_MENU_RESULT,
    RCMSG_CAR_CHANGE = 25,        // the player's car changed; value the car record id
};

enum
{
    RC_MESSAGE_POOL_SLOTS = 8,
    POSTRACE_REPLAY_EXIT = 5,     // the screen exit of the replay menu opened from the post-race screens
};

// One pending message, from the coordinator's message pool.
struct RCQueuedMessage : public bTNode<RCQueuedMessage>
{
    int32_t Kind;
    int32_t Value;
};

struct RaceCoordinator
{
    int32_t State;
    int32_t StateTime;            // real time (1/4000 s) when the state was entered
    int32_t NextState;            // where the next RCMSG_RELOAD leads
    bTList<RCQueuedMessage> Queue;
    int32_t Dispatching;
    int32_t StartState;           // chosen at Begin (2 or 4)
    int32_t StartStage;           // chosen at Begin (1, 3 or 4)
    int32_t PauseValue;           // the value of the message that opened the pause
    int32_t ReturnState;          // where the pause or the replay goes back to
    uint8_t PauseLatch;
    uint8_t ReplayFlag;           // set while a replay opened from the post-race screens is watched
    int32_t DialogReturnState;
    int32_t DialogText;
    int32_t TrackChanged;
    int32_t LastTrack;
    uint8_t RacingStarted;
    void *PostRaceManager;
    uint8_t PostRaceScenePending;
    uint8_t PostRaceShown;        // the post-race screens are up (between their show and hide)
    uint8_t IntroLoading;
    uint8_t IntroRunning;
    uint8_t RaceQuit;
    CarState *ResultsCopy;        // a byte copy of player 1's car state at the race end
    int32_t PauseKind;
    int32_t ControllingPort;      // the pad port (0..3) that drives the race's menus
    int32_t LastScreenExit;       // the last screen-exit code queued (0: none)
    SlotPool *MessagePool;
    uint8_t PoolGrowthReported;

    RaceCoordinator();
    ~RaceCoordinator();
    RaceCoordinator(const RaceCoordinator &) = delete;
    RaceCoordinator &operator=(const RaceCoordinator &) = delete;

    // Appends a message without handling it.
    RCQueuedMessage *QueueMessage(int kind, int value);
    // Appends a message and, unless a message is being handled, handles the queue at once.
    void PostMessage(int kind, int value);
    // Handles the queue oldest first, including what the handlers post.
    void DispatchMessages();
    // Leave the current state, enter s, update it.
    void EnterState(int s);
    void QueueEnterState(int s);
    void QueueStart(int s);
    // The game flow's racing step: start the chosen state and set the chosen stage.
    void BeginRacing();
    void QueuePause(int value) { QueueMessage(RCMSG_PAUSE, value); }
    void QueueMenuResult(int code) { QueueMessage(RCMSG_MENU_RESULT, code); }
    // Queues the screen-exit message (the menu result) with its result code: 1 resumes the race or
    // free roam, 2 resumes after a shop scene or the showcase, 4 leaves free roam, 6 leaves tuning.
    void QueueScreenExit(int code);
    // Queues the player's car change (after the showcase ends, or in a tuning screen).
    void QueueCarChange(int carId) { QueueMessage(RCMSG_CAR_CHANGE, carId); }
    // Exit k: state 0, then the exit message.
    void ExitWith(int kind, int value);
    void EndToState0AndQuit();
    void ExitToFrontEnd();
    // The number of messages waiting.
    int CountQueued() const;

    void Begin();
    void End();
    void GoToPostRace();
    void SpawnRacers();
    void SpawnPlayers();
    void AssignStartRoutes();
    // The coordinator is in its pause state with a replay menu open.
    bool IsReplayPauseState() const;
    // The loading state plays the race's ending: the world steps under it (the cars roll on).
    bool IsPlayingPostRaceScene() const;
    // Block "RaceCoordinator": the world's, the race's, then each player's block.
    void DoSnapshot(SnapshotStream *stream);

    // The handler of a state: true when it handled the message.
    typedef bool (*Handler)(RaceCoordinator *coordinator, int kind, int value);
    static Handler StateHandlers[RCSTATE_COUNT];
};

// Null until the first region load creates it.
extern RaceCoordinator *TheRaceCoordinator;
// While positive the player's controller does not step and its mover choice is the static one.
extern int32_t gRaceHoldCounter;
