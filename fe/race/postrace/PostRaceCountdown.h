#pragma once
// The online post-race screens' countdown line ("OL_Countdown_Timer"): queued messages shown one at
// a time for two seconds each, and between them the time left until the results close or until
// the next race of the match starts.
#include <cstdint>

enum
{
    POSTRACE_COUNTDOWN_LINES = 5,
    POSTRACE_COUNTDOWN_LINE_SIZE = 64,
};

enum : uint32_t
{
    POSTRACE_COUNTDOWN_SECONDS_LEFT = 0x90599828u,
    POSTRACE_COUNTDOWN_TIME_UP = 0x30CBDCB6u,
    POSTRACE_COUNTDOWN_NEXT_START = 0xFA14812Cu,
};

// What the line shows after an update.
enum PostRaceCountdownShow
{
    COUNTDOWN_HIDDEN,
    COUNTDOWN_MESSAGE,    // a queued message
    COUNTDOWN_SHOWING,    // a message still on show
    COUNTDOWN_END_TIME,   // whole seconds left (0x90599828), or the time-up text below 1 s
    COUNTDOWN_NEXT_RACE,  // whole seconds until the next race starts (0xFA14812C)
};

// The game's side of an update.
struct PostRaceCountdownState
{
    uint8_t Online;
    uint8_t NextRaceAwaited;   // online breakaway with more races, or a client waiting for its host
    float EndSecondsLeft;      // until the results close (read while the end time is set)
    float NextStartSecondsLeft;
};

struct PostRaceCountdown
{
    float DisplayTime = 2.0f;
    int32_t Count = 0;
    float LineLeft = 0.0f;     // seconds the shown message stays; 0: none
    char Lines[POSTRACE_COUNTDOWN_LINES][POSTRACE_COUNTDOWN_LINE_SIZE] = {};
    uint8_t Hidden = 0;
    uint8_t EndTimeSet = 0;
    uint8_t EndTimeOff = 1;
    char Shown[POSTRACE_COUNTDOWN_LINE_SIZE] = {};
    uint32_t ShownLabel = 0;
    int32_t ShownSeconds = 0;

    // Queues a message; a full queue cuts the message on show short.
    void AddLine(const char *text);
    // Once a frame with the frame time; fills Shown, ShownLabel and ShownSeconds.
    PostRaceCountdownShow Update(float seconds, const PostRaceCountdownState &state);
    // Writes what Update chose into the package's countdown object.
    void Apply(const char *package, PostRaceCountdownShow show) const;
};
