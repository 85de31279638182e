/*
 * Runs the speech and scene streams from set-up to shutdown. Setup starts the speech library and,
 * in mode 1, creates both channels; the scene channel queues the reads of the three data files,
 * and the arrival of the last one leads to Ready, which registers tables and banks with the
 * library. From then on a request queued on a channel waits for Update to serve the library, whose
 * play callback queues the matching stream held back until StartPrepared releases it. The library
 * and both channels use memory owned by the manager and the scene file slots, so teardown must
 * follow the order in StopAll.
 */
#include "audio/streams/StreamManager.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/banks/BankLoader.h"
#include "audio/banks/SoundDriver.h"
#include "audio/frontend/InterfaceObjects.h"
#include "audio/streams/AudioStream.h"
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/SceneSpeechData.h"
#include "base/bPrintf.h"
#include "base/core/PrintChannels.h"
#include "base/files/QueuedFile.h"
#include "base/files/bFile.h"
#include "medialib/FrontEndMovie.h"
#include "medialib/StreamReader.h"
#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/streams/StreamChannels.h"
#include "medialib/speech/Speech.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

int32_t gStreamPrintChannel = PRINT_CH_DEBUG;

static const char kSceneFolder[] = "sound\\NIS\\";

enum
{
    // These values index kSceneFiles and sSceneFiles, give the order of the reads and number the
    // bits of FilesArrived. The interface table must stay last, because its arrival is what calls
    // Ready.
    SCENE_FILE_EVENTS,
    SCENE_FILE_INDEX,
    SCENE_FILE_CSI,
    SCENE_FILES,
    STREAM_PATH_BYTES = 128,
};

static const char *const kSceneFiles[SCENE_FILES] = {"nisaudio.evt", "nisaudio.idx", "nisaudio.csi"};

// The scene files being read. A read still in flight when its channel goes
// keeps its buffer until it completes, so the read never lands in freed memory.
struct SceneFileRead
{
    // The slot owns the buffer throughout. After a good read the scene channel's data pointer
    // refers to the same memory, but the channel's destructor frees it through this slot.
    uint8_t *Buffer;
    int32_t Size;
    // Set from queuing until the completion callback. While it is set, neither a new read nor the
    // channel's destructor may touch the buffer.
    uint8_t InFlight;
    uint8_t Orphaned;
};
static SceneFileRead sSceneFiles[SCENE_FILES];
// Both channels point FileName here, so the path has to be static; each Initialise writes the same
// text again.
static char sStreamPath[STREAM_PATH_BYTES];

void StreamPrint(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    SysPrintChannel(gStreamPrintChannel, format, args);
    va_end(args);
}

StreamManager *TheStreamManager()
{
    return TheAudioManager != nullptr ? TheAudioManager->Streams : nullptr;
}

static float AudioRunTime()
{
    return TheAudioManager != nullptr ? TheAudioManager->RunTime : 0.0f;
}

// ---------------------------------------------------------------------------
// Channels

StreamChannel::~StreamChannel()
{
    if (Queued != nullptr) AudioDelete(Queued);
    Queued = nullptr;
    AudioDelete(Stream);
    Stream = nullptr;
    // The scene channel started the reads, so only its end releases them. Its event, index and
    // interface data are gone after this, and whatever still refers to them must have been
    // unregistered before.
    if (Selector == STREAM_CHANNEL_SCENE)
        for (SceneFileRead &f : sSceneFiles)
        {
            if (f.InFlight != 0) f.Orphaned = 1;
            else
            {
                AudioPoolFree(f.Buffer);
                f = SceneFileRead{};
            }
        }
}

static void OnSceneFileRead(void *argument, int failed)
{
    const int file = (int)(intptr_t)argument;
    SceneFileRead &f = sSceneFiles[file];
    // Cleared first, so that a channel destroyed from now on frees the buffer itself instead of
    // leaving it to a callback that has already come.
    f.InFlight = 0;
    StreamManager *m = TheStreamManager();
    // With no scene channel left to take the data, the callback is the last holder of the buffer
    // and frees it.
    if (f.Orphaned != 0 || m == nullptr || m->Scene == nullptr)
    {
        AudioPoolFree(f.Buffer);
        f = SceneFileRead{};
        return;
    }
    StreamChannel *scene = m->Scene;
    // A failed read leaves its bit in FilesArrived clear, which keeps Ready from going ahead.
    if (failed != 0)
    {
        StreamPrint("Scene speech file %s could not be read\n", kSceneFiles[file]);
        AudioPoolFree(f.Buffer);
        f = SceneFileRead{};
        return;
    }
    if (file == SCENE_FILE_EVENTS)
    {
        scene->EventData = f.Buffer;
        scene->EventDataSize = f.Size;
    }
    else if (file == SCENE_FILE_INDEX)
    {
        scene->IndexData = f.Buffer;
        scene->IndexSize = f.Size;
        // Entry sizes are summed to size the bank registry later: entries of 2, 3 and 1 places add
        // 6 to TotalEvents. A refused index adds nothing, and Ready turns it down again by the
        // same test.
        const int total = SceneIndexTotal(f.Buffer, (size_t)f.Size);
        if (total < 0) StreamPrint("Scene speech index refused\n");
        else m->TotalEvents += total;
    }
    else
    {
        scene->CsiData = f.Buffer;
        scene->CsiSize = f.Size;
    }
    // Files 0, 1 and 2 set the bits 1, 2 and 4, so a complete set reads 7.
    scene->FilesArrived |= (uint8_t)(1u << file);
    // No other file's arrival calls Ready, so the two files queued before this one must be in by
    // now.
    if (file == SCENE_FILE_CSI)
    {
        m->SceneDataLoaded = 1;
        m->Ready();
    }
}

static void QueueSceneFile(int file)
{
    char path[STREAM_PATH_BYTES];
    bSNPrintf(path, (int)sizeof(path), "%s%s", kSceneFolder, kSceneFiles[file]);
    SceneFileRead &f = sSceneFiles[file];
    // The buffer in this slot is still the target of a read, so it must not be replaced.
    if (f.InFlight != 0) return;
    const int size = bFileSizeByName(path);
    // An empty file is treated like a missing one: nothing is queued and its arrival bit stays
    // clear.
    if (size <= 0)
    {
        StreamPrint("Scene speech file %s is missing\n", path);
        return;
    }
    f.Buffer = (uint8_t *)AudioPoolAllocNamed(size, kSceneFiles[file]);
    if (f.Buffer == nullptr) return;
    f.Size = size;
    // The slot is filled in before the read is queued, so that the callback finds it complete
    // however early it comes.
    f.InFlight = 1;
    f.Orphaned = 0;
    if (AddQueuedFile(f.Buffer, path, 0, size, OnSceneFileRead, (void *)(intptr_t)file) == 0)
    {
        AudioPoolFree(f.Buffer);
        f = SceneFileRead{};
    }
}

// Keeps a stream that exists and opens it only when it is closed. Both channels play from the same
// big file, but the speech stream gets 131072 bytes of buffer and the scene stream 167936.
void StreamChannel::Initialise(int selector)
{
    Selector = selector;
    if (Stream == nullptr) Stream = AudioNew<AudioStream>();
    if (Stream != nullptr && !Stream->IsOpen())
        Stream->Open(STREAM_PARTS, STREAM_QUEUE_CHANNELS,
                     selector == STREAM_CHANNEL_SPEECH ? STREAM_SPEECH_BUFFER_BYTES : STREAM_SCENE_BUFFER_BYTES, selector);
    bSNPrintf(sStreamPath, (int)sizeof(sStreamPath), "%snisaudio.big", kSceneFolder);
    ResolveDataPath(sStreamPath, (int)sizeof(sStreamPath));
    FileName = sStreamPath;
    // The speech channel reads no files of its own; Ready builds its event table from the scene
    // channel's data.
    if (selector != STREAM_CHANNEL_SCENE) return;
    for (int file = 0; file < SCENE_FILES; file++)
        QueueSceneFile(file);
}

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8 and 0 stays 0.
static size_t Aligned(size_t n)
{
    return (n + 3) & ~(size_t)3;
}

// The bytes the banks of a channel's index entries take (every channel when
// selector is -1).
static size_t BankBytes(const uint8_t *eventData, const uint8_t *index, int indexSize, int selector)
{
    // A refused index counts as -1, so the loop does not run and the result is 0.
    const int count = SceneIndexCount(index, (size_t)indexSize);
    size_t bytes = 0;
    for (int i = 0; i < count; i++)
    {
        const SceneIndexEntry e = SceneIndexAt(index, i);
        SceneEventKey key;
        // The choice of entries and the rounding must match BuildEventTable, which relies on this
        // sum for room. Banks of 10 and 16 bytes take 12 + 16 = 28, and a key listed twice counts
        // twice because it is copied twice.
        if ((selector < 0 || (int)e.Channel == selector) && SceneEventFind(eventData, e.Key, &key))
            bytes += Aligned(key.BankSize);
    }
    return bytes;
}

int StreamChannel::BuildEventTable(const uint8_t *eventData, int, const uint8_t *index, int indexSize,
                                   uint8_t *banks, int at)
{
    // The table starts over on each call, so a rebuild replaces the old entries.
    EntryCount = 0;
    const int count = SceneIndexCount(index, (size_t)indexSize);
    int used = 0;
    for (int i = 0; i < count; i++)
    {
        const SceneIndexEntry e = SceneIndexAt(index, i);
        if ((int)e.Channel != Selector) continue;
        SceneEventKey key;
        if (!SceneEventFind(eventData, e.Key, &key))
        {
            StreamPrint("Stream ID %d: no event data for key %x\n", Selector, e.Key);
            continue;
        }
        // `at` is where the previous channel's banks ended. With at = 28 and a first bank of 10
        // bytes, the second bank goes to 28 + 12 = 40.
        uint8_t *bank = banks + at + used;
        std::memcpy(bank, eventData + key.BankOffset, key.BankSize);
        used += (int)Aligned(key.BankSize);
        const int32_t handle = SPCH_registerbank(bank, key.BankSize);
        // `used` has already moved on, so a bank that is not registered, or that comes after the
        // table is full, still keeps its bytes. It only lacks an entry, and a play request for
        // such a bank gets -1 from the play callback.
        if (handle < 0 || EntryCount >= STREAM_MAX_EVENTS) continue;
        Entries[EntryCount++] = StreamEventEntry{handle, key.Key, (int32_t)key.BaseOffset};
    }
    return used;
}

const StreamEventEntry *StreamChannel::FindEntry(int32_t bank) const
{
    for (int i = 0; i < EntryCount; i++)
        if (Entries[i].Bank == bank) return &Entries[i];
    return nullptr;
}

// Only the request goes; a buffer already queued stays with its stream, so Purge stops the stream
// as well.
void StreamChannel::DeleteRequest(const char *reason)
{
    if (Queued == nullptr) return;
    StreamPrint("Deleting Stream ID %d m_queuedObject due to %s\n", Selector, reason);
    AudioDelete(Queued);
    Queued = nullptr;
}

// Only records the wish to play. Handle stays -1 until the speech library picks a phrase and its
// play callback queues a buffer.
int StreamChannel::Queue(int kind, StreamCallback callback, int32_t argument)
{
    if (Queued != nullptr)
    {
        StreamPrint("Stream ID %d m_queuedObject is already busy\n", Selector);
        return 0;
    }
    Queued = AudioNew<StreamRequest>();
    if (Queued == nullptr) return 0;
    Queued->Callback = callback;
    Queued->Kind = kind;
    Queued->Handle = -1;
    Argument = argument;
    QueuedTime = AudioRunTime();
    // This flag says that StartPrepared released the stream, while the request's own Started says
    // that Update has served the speech library for it.
    Started = 0;
    Expired = 0;
    return 1;
}

void StreamChannel::Purge()
{
    if (Stream != nullptr) Stream->Stop();
    DeleteRequest("PurgeStreams");
}

// Ends the backup stream and a pending backup request, but leaves a request of another kind and
// the main stream alone.
void StreamChannel::CleanupBackup()
{
    if (Backup != nullptr) Backup->Stop();
    BackupPlaying = 0;
    if (Queued != nullptr && Queued->Kind == STREAM_KIND_BACKUP) DeleteRequest("CleanupBackupStream");
}

void StreamChannel::PauseStream()
{
    if (Stream != nullptr) Stream->SetRate(0);
}

void StreamChannel::ResumeStream()
{
    if (Stream != nullptr) Stream->SetRate(AUDIO_STREAM_NORMAL_RATE);
}

bool StreamChannel::IsBusy() const
{
    return Queued != nullptr || (Stream != nullptr && !Stream->IsFree());
}

// True once the play callback has queued a buffer on a stream that is still open, the sound
// library reports it in a state other than 3, and the reader holds at least one byte. A true
// result also guarantees that Queued is set, which StartPrepared relies on.
bool StreamChannel::DataReady() const
{
    if (Queued == nullptr || Queued->Handle < 0 || Queued->On == nullptr || !Queued->On->IsOpen()) return false;
    SndStreamBufferState state;
    if (SndStreamBufferStatus(Queued->Handle, &state) != SND_OK || state.State == 3) return false;
    SndLock();
    StreamReaderChannel *reader = SndStreamReader(Queued->On->Channel);
    const int bytes = reader != nullptr ? StreamReaderChannelBytes(reader) : 0;
    SndUnlock();
    return bytes > 0;
}

bool StreamChannel::StartPrepared()
{
    if (!DataReady()) return false;
    // A backup request takes over from the main stream, so that one is stopped before the held
    // buffer is released. The request stays pending and the result is false even then;
    // CleanupBackup is what ends it.
    if (Queued->Kind == STREAM_KIND_BACKUP)
    {
        if (Backup != nullptr)
        {
            SndLock();
            Stream->Stop();
            Stream->Stop();
            SndStreamSetLimit(Queued->Handle, 0);
            SndUnlock();
        }
        return false;
    }
    SndLock();
    // Lifts the hold that the play callback placed by queuing the first phrase with -1.
    SndStreamSetLimit(Queued->Handle, 0);
    SndUnlock();
    // The buffer plays on without its request, so the channel can take the next one; IsBusy still
    // sees the playing stream.
    AudioDelete(Queued);
    Queued = nullptr;
    Started = 1;
    return true;
}

// The result is truncated: 16384 gives 50, and the top volume 32767 gives 99.
static int PercentOf(int volume)
{
    return (int)((float)volume / 32768.0f * 100.0f);
}

// The speech channel is silenced while a front-end movie plays and when the
// options leave no speech.
static bool SpeechSilenced(const StreamChannel *c)
{
    if (IsMoviePlaying()) return true;
    // A pending request decides the kind ahead of the stream, and only kind 3 is subject to the
    // options.
    const int kind = c->Queued != nullptr ? c->Queued->Kind : c->Stream != nullptr ? c->Stream->Kind : 0;
    if (kind != 3 || TheAudioManager == nullptr || TheAudioManager->Options == nullptr) return false;
    const float *options = (const float *)TheAudioManager->Options;
    // Truncation makes very low settings count as none: with both options at 0.1 the result is 32
    // and speech stays, with both at 0.01 it is 0.03, which becomes 0.
    return (int)(options[0] * options[1] * options[0] * 32767.0f) == 0;
}

void StreamChannel::Update()
{
    StreamManager *m = TheStreamManager();
    AudioManager *a = TheAudioManager;
    if (m == nullptr || a == nullptr) return;
    // A speech request queued at run time 10.0 is dropped by the first update after 11.0, and
    // Expired tells its owner why it went. Scene requests have no such limit.
    if (Selector == STREAM_CHANNEL_SPEECH && Queued != nullptr && Started == 0 && AudioRunTime() - QueuedTime > 1.0f)
    {
        DeleteRequest("Elapsed Time");
        Expired = 1;
    }
    // Volumes are read anew on each update, so a mix change reaches a stream that is already
    // playing.
    if (Stream != nullptr && Stream->Kind != 0 && Stream->Kind != STREAM_KIND_BACKUP)
        Stream->SetVolume(PercentOf(m->KindVolume(Stream->Kind)));
    if (Backup != nullptr && BackupPlaying != 0) Backup->SetVolume(PercentOf(m->KindVolume(STREAM_KIND_BACKUP)));
    // Speech is purged rather than muted, so the pending request goes too and the channel can
    // become free.
    if (Selector == STREAM_CHANNEL_SPEECH && (Queued != nullptr || (Stream != nullptr && !Stream->IsFree())) &&
        SpeechSilenced(this))
        Purge();
    // PausedByManager makes the rate change once per pause and not on each update. Reasons 13 and
    // 17 leave the speech channel running but still stop the scene channel.
    if (a->Paused != 0 && PausedByManager == 0)
    {
        const bool exempt = Selector == STREAM_CHANNEL_SPEECH && (a->PauseReason == 13 || a->PauseReason == 17);
        if (!exempt)
        {
            PauseStream();
            PausedByManager = 1;
        }
    }
    else if (a->Paused == 0 && PausedByManager != 0)
    {
        // This also undoes a PauseAll made while the audio manager itself is not paused, so such a
        // pause lasts only until the next update.
        ResumeStream();
        PausedByManager = 0;
    }
    if (Queued != nullptr && Queued->Started == 0)
    {
        // Set before the call, so the library is served once per request.
        Queued->Started = 1;
        SPCH_service(Selector);
    }
    // Queued is tested again because the steps above may have dropped it. The callback repeats on
    // each update until the owner starts or deletes the request.
    if (Queued != nullptr && Queued->Callback != nullptr && DataReady()) Queued->Callback(Argument);
}

// ---------------------------------------------------------------------------
// The speech library's play function

int32_t StreamManagerOnSpeechRequest(const SpchPlayRecord *record)
{
    StreamManager *m = TheStreamManager();
    // A result of 0 means the request was turned away, -1 that the bank has no entry in the
    // channel's table; otherwise the stream's offset is returned.
    if (m == nullptr || record == nullptr || m->Busy != 0) return 0;
    if (record->Kind != STREAM_CHANNEL_SPEECH && record->Kind != STREAM_CHANNEL_SCENE) return 0;
    StreamChannel *c = record->Kind == STREAM_CHANNEL_SPEECH ? m->Speech : m->Scene;
    if (c == nullptr) return 0;
    const StreamEventEntry *entry = c->FindEntry(record->BankHandle);
    if (entry == nullptr) return -1;
    // Phrase offsets count from the start of their bank's streams: offset 0x200 in a bank based at
    // 0x8000 is 0x8200 in the file.
    const int32_t offset = (int32_t)record->Offset + entry->BaseOffset;
    int volume = 0;
    SndLock();
    if (c->Queued != nullptr)
    {
        StreamRequest *r = c->Queued;
        volume = m->KindVolume(r->Kind);
        AudioStream *target = r->Kind == STREAM_KIND_BACKUP && c->Backup != nullptr ? c->Backup : c->Stream;
        if (target != nullptr && target->IsOpen())
        {
            // The first phrase is held until its owner starts it; the phrases after it follow it.
            const int handle = SndStreamQueue(target->Channel, r->Handle < 0 ? -1 : 0, c->FileName, offset);
            // Only the first phrase's handle is kept, since that is the buffer DataReady polls and
            // StartPrepared releases.
            if (r->Handle < 0 && handle >= 0)
            {
                r->Handle = handle;
                r->On = target;
            }
            target->FileName = c->FileName;
            target->StartOffset = offset;
            target->Kind = r->Kind;
            if (r->Kind == STREAM_KIND_BACKUP) c->BackupPlaying = 1;
        }
    }
    else
        StreamPrint("Speech/NIS Stream IS TRYING TO Play 2 Streams\n");
    if (c->Stream != nullptr && (c->Queued == nullptr || c->Queued->Kind != STREAM_KIND_BACKUP))
        c->Stream->SetVolume(PercentOf(volume));
    c->LastStartTime = AudioRunTime();
    c->LastStartKey = record->EventWord;
    SndUnlock();
    return offset;
}

// ---------------------------------------------------------------------------
// The manager

static void SpeechMessage(const char *text)
{
    // Passed as an argument, not as the format, so a percent sign in the library's text prints as
    // it is.
    StreamPrint("%s", text);
}

static uint32_t SpeechTime()
{
    return (uint32_t)AudioClockMs();
}

// The hooks given to the speech library carry no game state: a query gets -1, a set is ignored and
// every event may play.
static int32_t NoAnswer(uint32_t, int32_t, int32_t, uint8_t)
{
    return -1;
}

static void NoSet(uint32_t, int32_t, int32_t, uint8_t) {}

static int32_t AlwaysMayPlay(uint32_t)
{
    return 1;
}

static void DestroyChannel(StreamChannel *&c)
{
    AudioDelete(c);
    c = nullptr;
}

StreamManager::~StreamManager()
{
    StopAll();
}

void StreamManager::Setup(int mode)
{
    StopAll();
    Mode = mode;
    const int32_t bufferSize = SPCH_datarate(22050, 16, 1);
    const int32_t drawn = TheAudioManager != nullptr ? TheAudioManager->SpeechSeed : 0;
    // A seed of 0 counts as none drawn, and the last one is stepped instead, so 5 becomes 6 and
    // repeated set-ups still differ.
    Seed = drawn != 0 ? drawn : Seed + 1;
    SPCH_setallocator(&TheAudioAllocator);
    // SpeechStarted is set only on success, so StopAll never shuts down a library that did not
    // start.
    if (SPCH_init(StreamManagerOnSpeechRequest, std::abs(Seed), bufferSize) == 1)
    {
        SpeechStarted = 1;
        SPCH_interface()->Message = SpeechMessage;
        SPCH_interface()->Time = SpeechTime;
        SPCH_setquery(NoAnswer, NoSet);
        SPCH_setmayplay(AlwaysMayPlay);
    }
    // Other modes need the library alone; Speech, Scene and Player stay null, which the other
    // methods test for.
    if (mode != 1) return;
    Marker = AudioPoolAllocNamed(4, "AUD:StreamMarker");
    Speech = AudioNew<StreamChannel>();
    if (Speech != nullptr) Speech->Initialise(STREAM_CHANNEL_SPEECH);
    Player = AudioNew<EventStreamPlayer>();
    // Scene is assigned before Initialise queues the reads, because OnSceneFileRead discards a
    // file when it finds no Scene. Player already exists, so Ready can use it.
    Scene = AudioNew<StreamChannel>();
    if (Scene != nullptr) Scene->Initialise(STREAM_CHANNEL_SCENE);
}

void StreamManager::Ready()
{
    if (Mode != 1 || Scene == nullptr || Scene->FilesArrived != (1u << SCENE_FILES) - 1 || ReadyFlag != 0) return;
    if (!SceneEventDataCheck(Scene->EventData, (size_t)Scene->EventDataSize) ||
        SceneIndexTotal(Scene->IndexData, (size_t)Scene->IndexSize) < 0)
    {
        StreamPrint("Scene speech data refused\n");
        return;
    }
    // A refused interface table does not stop the rest; only the player's function lookup is
    // skipped.
    if (CsisRegisterTable(Scene->CsiData, (size_t)Scene->CsiSize, "sound\\NIS\\nisaudio.csi") == CSIS_OK)
        CsiRegistered = 1;
    const SceneEventHeader h = SceneEventHeaderOf(Scene->EventData);
    for (uint32_t t = 0; t < h.TableCount; t++)
    {
        const SceneEventTable table = SceneEventTableAt(Scene->EventData, (int)t);
        // The tables are registered in place, so the event data must outlive the speech library's
        // use of them.
        SPCH_registertable(Scene->EventData + table.Offset, table.Size, (int32_t)table.Kind);
    }
    if (Player != nullptr && CsiRegistered != 0) Player->FindFunctions();
    SpeechMemory = (SpchBankEntry *)AudioPoolAllocNamed(SPCH_banksize(TotalEvents) > 0 ? SPCH_banksize(TotalEvents) : 8,
                                                        "AUD:SpeechBanks");
    if (SpeechMemory == nullptr) return;
    // The bank registry has to be in place before BuildEventTable registers the first bank.
    SPCH_setbankmemory(TotalEvents, SpeechMemory);
    const size_t bytes = BankBytes(Scene->EventData, Scene->IndexData, Scene->IndexSize, -1);
    BankBlock = (uint8_t *)AudioPoolAllocNamed(bytes > 0 ? (int)bytes : 4, "AUD:SpeechBankData");
    if (BankBlock == nullptr) return;
    // Speech banks come first in the block and scene banks follow where they end.
    int at = 0;
    if (Speech != nullptr)
        at += Speech->BuildEventTable(Scene->EventData, Scene->EventDataSize, Scene->IndexData, Scene->IndexSize,
                                      BankBlock, at);
    Scene->BuildEventTable(Scene->EventData, Scene->EventDataSize, Scene->IndexData, Scene->IndexSize, BankBlock, at);
    // Set last, so a return on any failure above leaves IsReady false and PurgeStreams without
    // effect.
    ReadyFlag = 1;
}

int StreamManager::KindVolume(int kind) const
{
    // Kind 3 takes its level from the speech channel's source and the other kinds from the scene
    // channel's. A channel without a source gives 0.
    const StreamChannel *c = kind == 3 ? Speech : Scene;
    const SFXObj *source = c != nullptr ? c->VolumeSource : nullptr;
    if (source == nullptr) return 0;
    int channel = -1;
    switch (kind)
    {
    case 1: channel = 2; break;
    case 2: case 7: case 9: channel = 0; break;
    // Speech uses mix channel 0 in the front end and 1 elsewhere.
    case 3: channel = TheAudioManager != nullptr && TheAudioManager->Mode == AUDIO_MODE_FRONT_END ? 0 : 1; break;
    case 4: channel = 4; break;
    case 5: case 8: channel = 3; break;
    case 6: channel = 1; break;
    default: return 0;
    }
    return source->GetMixVolume(channel);
}

void StreamManager::Update()
{
    if (Speech != nullptr) Speech->Update();
    if (Mode == 1 && Scene != nullptr) Scene->Update();
}

void StreamManager::PauseAll()
{
    for (StreamChannel *c : {Speech, Scene})
        if (c != nullptr)
        {
            // Marked as well as paused, so that Update does not pause it a second time and knows
            // to resume it.
            c->PausedByManager = 1;
            c->PauseStream();
        }
}

void StreamManager::ResumeAll()
{
    for (StreamChannel *c : {Speech, Scene})
        if (c != nullptr)
        {
            c->PausedByManager = 0;
            c->ResumeStream();
        }
}

void StreamManager::PurgeStreams()
{
    if (ReadyFlag == 0) return;
    SPCH_stopall();
    if (Scene != nullptr) Scene->Purge();
    SPCH_stopall();
    if (Speech != nullptr) Speech->Purge();
}

void StreamManager::StopAll()
{
    // The library goes first because it was given the event tables, SpeechMemory and BankBlock,
    // all of which are freed below.
    if (SpeechStarted != 0)
    {
        SPCH_shutdown();
        SpeechStarted = 0;
    }
    // The table lies in the scene channel's data, so it is unregistered while that channel still
    // exists.
    if (CsiRegistered != 0 && Scene != nullptr) CsisUnregisterTable(Scene->CsiData);
    CsiRegistered = 0;
    DestroyChannel(Speech);
    DestroyChannel(Scene);
    AudioPoolFree(SpeechMemory);
    SpeechMemory = nullptr;
    AudioPoolFree(BankBlock);
    BankBlock = nullptr;
    AudioDelete(Player);
    Player = nullptr;
    AudioPoolFree(Marker);
    Marker = nullptr;
    // Mode and Seed are kept; the next Setup may count on from this Seed.
    ReadyFlag = 0;
    SceneDataLoaded = 0;
    TotalEvents = 0;
}
