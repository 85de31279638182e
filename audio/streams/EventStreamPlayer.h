#pragma once
// The event-stream player: decides which one-off stream (nitrous remark,
// thunder, collision, blown engine) or scene soundtrack may play on the scene
// channel, which must wait and which pre-empts another; it asks the speech
// library's scene functions to choose the stream and queues the request.

#include "audio/streams/StreamManager.h"
#include "medialib/sound/Csis.h"

#include <cstdint>

enum
{
    EVENT_STREAM_INTRO_KEYS = 32,
    EVENT_STREAM_ENDING_KEYS = 12,
    EVENT_STREAM_FUNCTIONS = 4,
};

// The scene functions of the speech library, in the order of their handles.
enum
{
    NIS_SELECT_START,
    NIS_SELECT_END,
    NIS_SELECT_CROWD,
    SOUNDFX_SELECT,
};

struct EventStreamPlayer
{
    EventStreamPlayer();

    // 1 when the request was queued on the scene channel.
    int Play(int kind, uint32_t key, int variant, StreamCallback callback, int32_t argument);
    void Release(int kind);
    void QueueButtonThrough();
    // Looks the scene functions up again (after their table was registered).
    void FindFunctions();

    uint32_t IntroKeys[EVENT_STREAM_INTRO_KEYS];
    uint32_t EndingKeys[EVENT_STREAM_ENDING_KEYS];
    CsisHandle Functions[EVENT_STREAM_FUNCTIONS];
    int32_t CurrentKind = 0;
    uint8_t IntroSelection = 0;
    uint8_t EndingSelection = 0;
    uint8_t CollisionQueued = 0;
    uint8_t NitrousActive = 0;
    uint8_t ThunderActive = 0;
    uint8_t BlownEngineActive = 0;
    int32_t KeptSelection = 0;
    int32_t KeptBit = 0;
    // Diagnostics: requests queued so far, and the last scene function called with its arguments.
    int32_t Accepted = 0;
    int32_t LastFunction = -1;
    int32_t LastArguments[3] = {};
};

// The scene flags the scene-stream object shares with the player.
extern uint8_t gNISAudioReady;          // the scene's stream is prepared
extern uint8_t gNISSkipRequested;       // the player skipped the scene
extern uint8_t gNISButtonThroughReady;  // the button-through stream is prepared
extern uint8_t gNISDebugMessages;       // the scene-stream object prints its messages
// While set no event stream is accepted.
extern uint8_t gStreamLock;

// What the player reads of the race and the scenes above the audio: installed
// at start-up by the scenes and the front end; unset entries read 0.
struct AudioStreamLinks
{
    // 1 while a scripted scene runs; its flag byte through `flag`.
    int (*SceneRunning)(uint8_t *flag);
    // The front end's screen state.
    int (*FrontEndScreenState)();
    // The career's scene was queued: the scene player is told.
    void (*CareerSceneQueued)();
};
extern AudioStreamLinks gAudioStreamLinks;
