#pragma once
// The speech and scene streams: two stream channels, each holding at most one
// pending request and playing one stream from "nisaudio.big", fed by the
// speech library's play callback. The speech library chooses what plays (its
// scene functions are called by the event-stream player); a channel queues
// the chosen stream held back, and starts it when its owner asks once the
// data is there.

#include <cstdint>

struct AudioStream;
struct EventStreamPlayer;
struct SFXObj;
struct SpchBankEntry;
struct SpchPlayRecord;

typedef void (*StreamCallback)(int32_t argument);

// The pending request of a channel.
struct StreamRequest
{
    int32_t Unused;
    StreamCallback Callback;
    int32_t Kind;            // 1..9
    int32_t Handle;          // the stream buffer queued for it, -1 none yet
    uint8_t Started;         // the speech library was served for it
    AudioStream *On;         // the stream the buffer is queued on
};

// An entry of a channel's event table: a speech bank of the channel and where
// its streams start in the stream file.
struct StreamEventEntry
{
    int32_t Bank;            // the speech library's bank handle
    uint32_t Key;
    int32_t BaseOffset;
};

enum
{
    STREAM_CHANNEL_SPEECH = 0,
    STREAM_CHANNEL_SCENE = 1,
    STREAM_SPEECH_BUFFER_BYTES = 0x20000,
    STREAM_SCENE_BUFFER_BYTES = 0x29000,
    STREAM_PARTS = 16,
    STREAM_QUEUE_CHANNELS = 4,
    STREAM_MAX_EVENTS = 64,
    STREAM_KIND_BACKUP = 7,
};

struct StreamChannel
{
    virtual ~StreamChannel();

    // Opens the channel's stream; the scene channel (selector 1) also queues
    // the reads of its event data, index and interface table.
    virtual void Initialise(int selector);
    // Finds each index entry of this channel in the event data, copies its
    // bank into `banks` from `at` on and registers it with the speech
    // library; returns the bytes used.
    virtual int BuildEventTable(const uint8_t *eventData, int eventSize, const uint8_t *index, int indexSize,
                                uint8_t *banks, int at);
    virtual int EventCount() const { return EntryCount; }
    // The per-frame work (expiry, volume, purge, pause following, service).
    virtual void Update();

    // 1 when the request was queued, 0 when one is pending already.
    int Queue(int kind, StreamCallback callback, int32_t argument);
    void Purge();
    void CleanupBackup();
    bool StartPrepared();
    void PauseStream();
    void ResumeStream();
    // The pending request's stream data has arrived.
    bool DataReady() const;
    // The stream plays or holds something, or a request is pending.
    bool IsBusy() const;
    // The entry of a bank handle, or null.
    const StreamEventEntry *FindEntry(int32_t bank) const;
    // Deletes the pending request with the reason of the message.
    void DeleteRequest(const char *reason);

    int32_t AllowedKind = 0;
    uint8_t PausedByManager = 0;
    StreamEventEntry Entries[STREAM_MAX_EVENTS] = {};
    int32_t EntryCount = 0;
    float LastStartTime = 0.0f;
    uint32_t LastStartKey = 0;
    uint8_t *EventData = nullptr;
    int32_t EventDataSize = 0;
    const char *FileName = nullptr;
    AudioStream *Stream = nullptr;
    int32_t Argument = 0;
    StreamRequest *Queued = nullptr;
    AudioStream *Backup = nullptr;
    uint8_t BackupPlaying = 0;
    float QueuedTime = 0.0f;
    uint8_t Started = 0;
    uint8_t Expired = 0;
    int32_t Selector = STREAM_CHANNEL_SPEECH;
    // The interface object whose mix levels set the volumes (null: silent).
    SFXObj *VolumeSource = nullptr;
    // The scene files as they arrive.
    uint8_t *IndexData = nullptr;
    int32_t IndexSize = 0;
    uint8_t *CsiData = nullptr;
    int32_t CsiSize = 0;
    uint8_t FilesArrived = 0;
};

struct StreamManager
{
    virtual ~StreamManager();

    // 2 for the front end (the speech library only), 1 for a race (the
    // channels, the player and the scene files too).
    void Setup(int mode);
    void Update();
    void PauseAll();
    void ResumeAll();
    void StopAll();
    // Stops the speech library's requests and purges both channels (resume
    // after a restart or a quit to the front end).
    void PurgeStreams();
    bool IsReady() const { return ReadyFlag != 0; }
    // After the scene files arrived: the interface table, the event tables,
    // the bank memory and each channel's event table.
    void Ready();
    // The volume (0..32767) of a request kind from the interface objects.
    int KindVolume(int kind) const;

    StreamChannel *Speech = nullptr;
    StreamChannel *Scene = nullptr;
    int32_t Mode = 0;
    uint8_t ReadyFlag = 0;
    int32_t TotalEvents = 0;
    uint8_t SceneDataLoaded = 0;
    SpchBankEntry *SpeechMemory = nullptr;
    void *Spare = nullptr;
    uint8_t Busy = 0;
    EventStreamPlayer *Player = nullptr;
    void *Marker = nullptr;
    uint8_t *BankBlock = nullptr;
    uint8_t CsiRegistered = 0;
    uint8_t SpeechStarted = 0;
    int32_t Seed = 0;
};

// The speech library's play function: queues the phrase's stream on the
// channel of its table's kind and returns its offset in the stream file.
int32_t StreamManagerOnSpeechRequest(const SpchPlayRecord *record);

// The audio manager's stream manager (null without audio).
StreamManager *TheStreamManager();

// Debug messages of the streams go to this print channel.
extern int32_t gStreamPrintChannel;
void StreamPrint(const char *format, ...);
