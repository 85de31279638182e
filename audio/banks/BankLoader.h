#pragma once
// Loading of the game's sound data: the six interface files (".csi") read
// once at start-up and registered with the registry of named audio
// interfaces, and the bank lists (".abk" module images) built on each entry to
// the front end or a race, read asynchronously and registered with the sound
// library as audio code modules.

#include <cstdint>

typedef void (*AudioBankCallback)(int32_t argument);

enum
{
    AUDIO_BANK_RECORDS = 32,
    AUDIO_CSI_FILES = 6,
    // Where a bank's file buffer comes from.
    AUDIO_BANK_KIND_AUDIO_POOL = 0,
    AUDIO_BANK_KIND_MAIN_LOW = 1,
    AUDIO_BANK_KIND_MAIN_LOW_ALL = 6,  // the library's extra memory from the main pool too
    AUDIO_BANK_PATH_BYTES = 128,
};

// One bank of the current list.
struct AudioBankRecord
{
    int32_t Group;        // the sound family that asked for the bank
    int32_t Kind;         // AUDIO_BANK_KIND_*
    const char *FileName;
    const char *Folder;
    int32_t Owner;
    void *FileBuffer;     // where the file is read
    void *BankBuffer;     // the copy the sound library asked for, or null
    int32_t FileSize;     // negative when the file is missing
    AudioBankCallback Callback;
    int32_t Argument;
    int32_t Handle;       // the sound library's module id, -1 until registered
    int32_t Settled;      // registered, or given up (missing file, refused memory, failed read)
};

// The current bank list: the first AudioBankCount records.
extern AudioBankRecord TheAudioBankList[AUDIO_BANK_RECORDS];
extern int32_t AudioBankCount;
// Banks whose copy the library made and whose file buffer is still held.
extern int32_t AudioBanksInFlight;

// Empties the list (every record cleared, handles -1).
// A path that does not open as given but does under the file system's data
// folder is rewritten in place to the data folder's path (when it fits in
// `size` bytes); any other path is kept.
void ResolveDataPath(char *path, int size);

void ClearAudioBankList();
// Appends a record (kind, file, folder of a family) unless the same file of
// the same folder (letter case ignored) is listed already; false when it was
// a duplicate or the list is full.
bool AddAudioBank(int group, int kind, const char *fileName, const char *folder);
// After a builder wrote record AudioBankCount - 1: drops it when an earlier
// record names the same file and folder.
void AudioBankListAddUnique();

struct BankLoader
{
    virtual ~BankLoader();

    void *CsiBuffers[AUDIO_CSI_FILES] = {};
    int32_t CsiSizes[AUDIO_CSI_FILES] = {};
    int32_t CsiQueued = 0;
    int32_t Spare = 0;
    char Path[AUDIO_BANK_PATH_BYTES] = {};

    // Queues the read of interface file index (0..5); registered on arrival.
    void QueueCsi(int index);
    // Queues one record of the list; a missing file settles it at once.
    void QueueBank(AudioBankRecord *record);
    // Every frame: frees file buffers once the library holds every copy,
    // then looks the named handles up again and runs the list's completion.
    void Poll();
    // Unloads every registered module of the list and frees its buffers.
    void UnloadList();
};

extern BankLoader *TheBankLoader;

// The interface files, in load order, and their folder.
extern const char *const kAudioCsiFiles[AUDIO_CSI_FILES];
extern const char kAudioGlobalFolder[];
// The completion that runs when the list is complete (the last record's with
// one wins); set directly for an empty list.
void SetAudioBankCompletion(AudioBankCallback callback, int32_t argument);
bool HasAudioBankCompletion();
