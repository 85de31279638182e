/*
 * Arbitrates the single scene channel between one-off effects and scene soundtracks. Play first
 * settles by kind whether a busy channel refuses the request or is released for it, then matches
 * the key, calls a speech function to select the stream and queues the request. Scene requests
 * report back through callbacks that set the shared gNIS flags. FindFunctions has to run once the
 * scene's function table is available, because the selection calls go through the handles it
 * fills.
 */
#include "audio/streams/EventStreamPlayer.h"

#include "audio/AudioManager.h"
#include "audio/Listener.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/states/SndBase.h"
#include "audio/streams/AudioStream.h"
#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "cars/ride/DriverInfo.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/speech/Speech.h"
#include "race/rules/RaceParameters.h"

#include <cstdarg>

uint8_t gNISAudioReady;
uint8_t gNISSkipRequested;
uint8_t gNISButtonThroughReady;
uint8_t gNISDebugMessages;
uint8_t gStreamLock;
AudioStreamLinks gAudioStreamLinks;

static const char *const kFunctionNames[EVENT_STREAM_FUNCTIONS] = {"NIS_Select_Start", "NIS_Select_End",
                                                                   "NIS_Select_Crowd", "SoundFX_Select"};

EventStreamPlayer::EventStreamPlayer()
{
    char name[32];
    for (int k = 1; k <= EVENT_STREAM_INTRO_KEYS; k++)
    {
        // The two formats keep the number at two digits, as in IntroNis09 and IntroNis10.
        bSNPrintf(name, (int)sizeof(name), k < 10 ? "IntroNis0%d" : "IntroNis%d", k);
        IntroKeys[k - 1] = bStringHash(name);
    }
    for (int k = 1; k <= 7; k++)
    {
        bSNPrintf(name, (int)sizeof(name), "EndingNis0%d", k);
        EndingKeys[k - 1] = bStringHash(name);
    }
    EndingKeys[7] = bStringHash("");
    EndingKeys[8] = bStringHash("DynoExit");
    EndingKeys[9] = bStringHash("ShopExit1");
    EndingKeys[10] = bStringHash("DynoEnter");
    EndingKeys[11] = bStringHash("ShopEnter1");
    for (CsisHandle &h : Functions)
        CsisInitHandle(&h);
}

// Without scene data of at least the header size it returns early and leaves the handles as they
// were. Otherwise each handle is reset before its search, so none keeps a result from an earlier
// table.
void EventStreamPlayer::FindFunctions()
{
    StreamManager *m = TheStreamManager();
    if (m == nullptr || m->Scene == nullptr || m->Scene->CsiData == nullptr || m->Scene->CsiSize < CSIS_TABLE_HEADER_SIZE)
        return;
    const uint8_t *csi = m->Scene->CsiData;
    // Assembled low byte first: bytes 0x34, 0x12 give 0x1234.
    const uint16_t tableId = (uint16_t)(csi[CSIS_TABLE_ID] | csi[CSIS_TABLE_ID + 1] << 8);
    for (int i = 0; i < EVENT_STREAM_FUNCTIONS; i++)
    {
        const CsisNameKey key{kFunctionNames[i], tableId, CsisNameHash(kFunctionNames[i])};
        CsisInitHandle(&Functions[i]);
        CsisFindFunction(&Functions[i], &key);
    }
}

// Calls a scene function of the speech library with its arguments.
static void Select(EventStreamPlayer *p, int function, int32_t a, int32_t b, int32_t c = 0, int count = 2)
{
    // This call chooses the stream, so it has to come before the Queue call that requests it.
    SpchCallArguments arguments{count, {a, b, c}};
    p->LastFunction = function;
    p->LastArguments[0] = a;
    p->LastArguments[1] = b;
    p->LastArguments[2] = count > 2 ? c : 0;
    CsisCall(&p->Functions[function], &arguments);
}

static void OnSceneReady(int32_t)
{
    StreamPrint("NIS Audio Is REady to Play\n");
    // A newly prepared scene withdraws the ready mark of an earlier button-through stream.
    gNISButtonThroughReady = 0;
    gNISAudioReady = 1;
}

static void OnButtonThroughReady(int32_t)
{
    gNISButtonThroughReady = 1;
}

// The car type of the first player's car sound state, -1 without one.
static int PlayerCarType()
{
    const CSTATE_Base *state = TheAudioManager != nullptr ? TheAudioManager->PlayerCarState(0) : nullptr;
    if (state == nullptr) return -1;
    const DriverInfo *driver = static_cast<const ZJXCar *>(state)->GetDriver();
    return driver != nullptr ? driver->GetRide().GetCarType() : -1;
}

// The camera track of a scene, from the variant the caller gave.
static int SceneVariant(int variant)
{
    uint8_t flag = 0;
    // A running scene decides by its flag alone; the screen, second player and car type are read
    // only without one. Variant 2 becomes 6 with flag 1, and stays 2 with any other flag value.
    if (gAudioStreamLinks.SceneRunning != nullptr && gAudioStreamLinks.SceneRunning(&flag) != 0)
        return flag == 1 ? variant + 4 : variant;
    const int screen = gAudioStreamLinks.FrontEndScreenState != nullptr ? gAudioStreamLinks.FrontEndScreenState() : 0;
    if ((TheAudioManager != nullptr && TheAudioManager->SecondPlayerPresent != 0) || screen == 8 || screen == 512)
        return variant + 8;
    const int type = PlayerCarType();
    return type == 9 || type == 14 || type == 21 ? variant + 4 : variant;
}

static int Counted(EventStreamPlayer *p, int queued)
{
    // Counts only results above 0 but passes every result on, so that Play can return it directly.
    p->Accepted += queued > 0 ? 1 : 0;
    return queued;
}

int EventStreamPlayer::Play(int kind, uint32_t key, int variant, StreamCallback callback, int32_t argument)
{
    StreamManager *m = TheStreamManager();
    StreamChannel *scene = m != nullptr ? m->Scene : nullptr;
    if (scene == nullptr || gStreamLock != 0) return 0;
    IntroSelection = 0;
    const bool busy = scene->IsBusy();
    // When the channel is busy, kinds 1 and 8 displace only kind 4, kind 4 gives way to whatever
    // is there, and kind 5 displaces 1, 4 and 8. Kinds 2, 6 and 9 displace any current kind.
    switch (kind)
    {
    case 1:
    case 8:
        if (busy)
        {
            if (CurrentKind != 4) return 0;
            Release(4);
        }
        break;
    case 4:
        if (busy) return 0;
        break;
    case 2:
    case 9:
        if (busy) Release(CurrentKind);
        break;
    case 5:
        if (busy)
        {
            if (CurrentKind != 1 && CurrentKind != 4 && CurrentKind != 8) return 0;
            Release(CurrentKind);
        }
        break;
    case 6:
        if (busy) Release(CurrentKind);
        EndingSelection = 0;
        break;
    default:
        break;
    }
    // Set only after the releases above, which need the old kind to clear the matching flag.
    CurrentKind = kind;
    // A collision mark survives into this call only while the first listener's Environment is 3.
    // There it makes the nitrous test below refuse.
    if (gListeners[0].Environment != 3) CollisionQueued = 0;

    // Once an ending has been selected, this key skips the branch and goes on to the scene search,
    // until a request of kind 6 clears EndingSelection.
    if (key == bStringHash("GB_NOS") && EndingSelection == 0)
    {
        const int c = SndRaceCoordinatorState();
        if (c == 2 || c == 3 || c == 7 || CollisionQueued != 0) return 0;
        NitrousActive = 1;
        Select(this, SOUNDFX_SELECT, 1, 4);
        return Counted(this, scene->Queue(kind, callback, argument));
    }
    if (key == bStringHash("CollisionStream"))
    {
        CollisionQueued = 1;
        StreamPrint("Collision Stream QUeued\n");
        Select(this, SOUNDFX_SELECT, 2, 8);
        return Counted(this, scene->Queue(kind, callback, argument));
    }
    if (key == bStringHash("BLOWNENGINE"))
    {
        BlownEngineActive = 1;
        Select(this, SOUNDFX_SELECT, 8, 16);
        return Counted(this, scene->Queue(kind, callback, argument));
    }
    if (key == bStringHash("THUNDERSTRM"))
    {
        if (NitrousActive != 0) return 0;
        ThunderActive = 1;
        Select(this, SOUNDFX_SELECT, 4, variant == 2 ? 2 : 1);
        return Counted(this, scene->Queue(kind, callback, argument));
    }

    // A scene.
    if (scene->Stream != nullptr && !scene->Stream->IsFree()) scene->Purge();
    const int track = SceneVariant(variant);
    // One bit per camera track: track 6 gives 32 and track 13 gives 4096. Tracks outside 1 to 13
    // share the next bit, 8192.
    const int32_t bit = track >= 1 && track <= 13 ? 1 << (track - 1) : 8192;
    // A negative value means that no key has matched yet; a 0 from Queue already ends the search.
    // Scenes are queued with OnSceneReady, so the caller's callback and argument are not used from
    // here on.
    int queued = -1;
    for (int k = 1; k <= 29 && queued < 0; k++)
    {
        if (key != IntroKeys[k - 1]) continue;
        // Kept for QueueButtonThrough, which repeats this selection later. The fifth intro key
        // gives 1 << 4 = 16.
        KeptSelection = 1 << (k - 1);
        KeptBit = bit;
        IntroSelection = 1;
        Select(this, NIS_SELECT_START, KeptSelection, TheRaceParameters.GameMode == 3 ? 4 : 1, bit, 3);
        queued = scene->Queue(kind, OnSceneReady, 0);
    }
    for (int e = 0; e < EVENT_STREAM_ENDING_KEYS && queued < 0; e++)
    {
        if (key != EndingKeys[e]) continue;
        // Entries 8 and 10 share 256, and 9 and 11 share 512; the end bit tells them apart.
        // DynoExit sends 256 with 0x8000, DynoEnter 256 with 0x4000.
        static const int32_t kSelections[EVENT_STREAM_ENDING_KEYS] = {1, 2, 4, 4, 4, 4, 4, 4, 256, 512, 256, 512};
        int32_t endBit = bit;
        if (e == 8 || e == 9) endBit = 0x8000;
        if (e == 10 || e == 11) endBit = 0x4000;
        EndingSelection = 1;
        // Overrides the caller's kind so that a later request sees the channel as held by an
        // ending.
        CurrentKind = 6;
        Select(this, NIS_SELECT_END, kSelections[e], 1, endBit, 3);
        queued = scene->Queue(6, OnSceneReady, 0);
    }
    if (queued < 0 && key == bStringHash("CareerNis1"))
    {
        Select(this, NIS_SELECT_END, 1024, 1, 0x4000, 3);
        CurrentKind = 9;
        queued = scene->Queue(9, OnSceneReady, 0);
        // Called whatever Queue returned, so it does not prove that the request was accepted.
        if (gAudioStreamLinks.CareerSceneQueued != nullptr) gAudioStreamLinks.CareerSceneQueued();
    }
    if (queued < 0)
    {
        StreamPrint("NO MATCHING NIS HASHID %x Camera Track %d FOUND for Audio Stream\n", key, track);
        return 0;
    }
    SndService();
    return Counted(this, queued);
}

// Play sets the effect flags by key, but they are cleared here by kind. A caller therefore has to
// pair GB_NOS with kind 1, THUNDERSTRM with 4, CollisionStream with 5 and BLOWNENGINE with 8, or
// the flag stays set. The flags are cleared even when there is no scene channel.
void EventStreamPlayer::Release(int kind)
{
    if (kind == 1) NitrousActive = 0;
    if (kind == 4) ThunderActive = 0;
    if (kind == 5) CollisionQueued = 0;
    if (kind == 8) BlownEngineActive = 0;
    StreamManager *m = TheStreamManager();
    StreamChannel *scene = m != nullptr ? m->Scene : nullptr;
    if (scene == nullptr) return;
    if (scene->Stream != nullptr) scene->Stream->Stop();
    scene->DeleteRequest("Release Resource");
}

// Repeats the last intro selection with 4 as its second argument. It goes around the kind rules of
// Play and leaves CurrentKind and Accepted alone; before any intro has matched, both kept values
// are 0.
void EventStreamPlayer::QueueButtonThrough()
{
    StreamManager *m = TheStreamManager();
    if (gStreamLock != 0 || m == nullptr || m->Scene == nullptr) return;
    Select(this, NIS_SELECT_START, KeptSelection, 4, KeptBit, 3);
    m->Scene->Queue(STREAM_KIND_BACKUP, OnButtonThroughReady, 0);
}
