// The save storage device: the player's saves (profiles) kept on the local
// disk the way a console keeps them on a memory card. A save is a named
// record in a folder of its own under one root folder, with a checksummed
// header and up to two data blocks. Every operation is a small state machine
// that the owner steps once per frame; overwrites and deletions are confirmed
// by the player through the message interface, and results reach the owner
// through the client interface.
#pragma once

#include "base/core/StorageNames.h"
#include "platform/Files.h"

#include <cstdint>

enum
{
    STORAGE_MAGIC = 0x4D433032,  // "20CM" in file order
    STORAGE_HEADER_SIZE = 28,
    STORAGE_MAX_ROOT = PLATFORM_MAX_PATH - 1,  // the root is a host path: any length the system takes

    STORAGE_OP_NONE = 0,
    STORAGE_OP_FREE_SPACE = 1,
    STORAGE_OP_CAPACITY = 2,
    STORAGE_OP_SAVE = 3,
    STORAGE_OP_LOAD = 4,
    STORAGE_OP_DELETE = 5,
    STORAGE_OP_LIST = 6,
    STORAGE_OP_MOUNT = 7,

    STORAGE_RESULT_DONE = 0,
    STORAGE_RESULT_FAILED = 1,
    STORAGE_RESULT_CANCELLED = 2,
    STORAGE_RESULT_BUSY = 3,

    STORAGE_ERROR_NONE = 0,
    STORAGE_ERROR_IO = 7,
    STORAGE_ERROR_DAMAGED = 8,
    STORAGE_ERROR_NOT_FOUND = 9,

    STORAGE_ANSWER_NONE = 0,
    STORAGE_ANSWER_YES = 1,
    STORAGE_ANSWER_NO = 2,

    STORAGE_LOAD_SPLIT_NAME = 1,  // the name is "folder/file"
    STORAGE_LOAD_RAW = 2,         // the client validates the whole file itself

    STORAGE_MESSAGE_KIND = 26,
    STORAGE_BUTTONS_YES_NO = 772,  // buttons 4 and 3
    STORAGE_BUTTONS_OK = 5,
    STORAGE_MOUNTED_FLAGS = 0x500,
    STORAGE_CAPACITY = 0x10000,
};

// The 28-byte header at the start of a save file (little-endian).
struct StorageHeader
{
    uint32_t Magic;
    uint32_t TotalSize;  // 28 + size A + size B
    uint32_t SizeA;
    uint32_t SizeB;
    uint32_t ChecksumA;
    uint32_t ChecksumB;
    uint32_t ChecksumHeader;  // over bytes 0 to 23
};
static_assert(sizeof(StorageHeader) == STORAGE_HEADER_SIZE, "save header layout");

struct StorageFileInfo
{
    int64_t Size;
    uint32_t Created;   // seconds since 2000-01-01 (StorageTimeFromDate)
    uint32_t Modified;
};

// A prompt for the message interface.
struct StorageMessage
{
    int Kind;  // STORAGE_MESSAGE_KIND
    int Id;
    const uint16_t *Text;
    int ButtonCount;
    int Buttons[4];
    const uint16_t *ButtonTexts[4];
};

// Implemented by the owner; called by the steps of the operations.
class StorageClient
{
  public:
    virtual ~StorageClient() {}
    // Buffers for a load of these block sizes; returns 1 when given.
    virtual int RequestLoadBuffers(int sizeA, int sizeB, void **blockA, void **blockB) = 0;
    // A raw load: the whole file, to be accepted (true) or refused.
    virtual bool ValidateRawLoad(const void *, int) { return false; }
    virtual void SaveDone() {}
    virtual void LoadDone(const char *) {}
    virtual void DeleteDone() {}
    virtual void ListEntry(const char *, const StorageFileInfo &) {}
    virtual void ListDone() {}
    virtual void FreeSpace(int, int, uint64_t, uint64_t) {}
    virtual void Capacity(int) {}
    virtual void MountDone(bool) {}
    virtual void OperationFailed(int, int) {}
    virtual void Closed() {}
};

// Shows prompts and hands back the player's answers as button codes 10 to 13.
class StorageMessageInterface
{
  public:
    virtual ~StorageMessageInterface() {}
    virtual void Show(const StorageMessage &message) = 0;
    virtual void Clear() = 0;
    // The button code given since the last call (10 to 13), or 0.
    virtual int TakeAnswer() = 0;
    virtual void Answer(int buttonCode) = 0;
    virtual void Update() {}
};

// The message interface the device makes for itself: it keeps the prompt
// on show and the answer given through StorageAnswer.
class StorageDefaultMessages : public StorageMessageInterface
{
  public:
    void Show(const StorageMessage &message) override;
    void Clear() override;
    int TakeAnswer() override;
    void Answer(int buttonCode) override;

    bool Showing = false;
    StorageMessage Current = {};
    int PendingAnswer = 0;
};

class StorageDevice
{
  public:
    // Creates the device (its memory from the core allocator). With a null
    // message interface the device makes its own.
    static StorageDevice *Open(StorageClient *client, StorageMessageInterface *messages, const void *settings);
    static void Close(StorageDevice *device);
    // One step of the active operation; then the message interface updates.
    void Service();

    StorageClient *Client;
    StorageMessageInterface *Messages;
    StorageDefaultMessages OwnMessages;
    int Operation;
    int Flags;
    int Step;
    int Answer;
    char RecordName[STORAGE_MAX_NAME + 1];
    char FolderName[STORAGE_MAX_NAME + 1];
    char Root[STORAGE_MAX_ROOT + 1];
    StorageHeader Header;
    const void *SaveBlockA;
    const void *SaveBlockB;
    void *LoadBlockA;
    void *LoadBlockB;
    int LoadCapacityA;
    int LoadCapacityB;
    int LoadOptions;
    int RawLoad;
    char DeleteNames[8][STORAGE_MAX_NAME + 1];
    int DeleteCount;
    int DeleteIndex;
    char ListPattern[64];
    int Result;
    int Error;
    int MessageParameter;
};

// The device that the Storage* calls act on (the last one opened), or null.
StorageDevice *StorageGetDevice();

// Makes the root absolute and keeps it (any path the system takes). The save
// operations never follow a symbolic link below the root: a save folder or file
// that is a link is not written through or read, and deleting it removes the link.
bool StorageSetRoot(const char *path);
// The default root: the user's application-data folder of the game.
bool StorageDefaultRoot(char *out, int outSize);

// Each starts an operation and returns at once (false when the device is
// busy, missing, or the name is refused); the result comes through the client.
bool StorageGetFreeSpace();
bool StorageListSaves(const char *pattern, int options);
// Saves under a UTF-16 name (the folder takes the same name).
bool StorageSave(const uint16_t *name, const void *blockA, const void *blockB, int sizeA, int sizeB,
                 int messageParameter);
// Loads into the caller's buffers (null buffers: the client is asked); the
// stored sizes must fit the capacities given.
bool StorageLoad(const uint16_t *name, void *blockA, int capacityA, void *blockB, int capacityB,
                 int messageParameter, int options);
bool StorageDelete(const uint16_t *name, int messageParameter);
bool StorageDeleteMany(int count, const uint16_t *const *names, int messageParameter);
bool StorageMount(bool on);
bool StorageCapacity();
// The player's answer: 1 yes, 2 no, 3 and 4 other buttons.
void StorageAnswer(int answer);


uint32_t StorageChecksum(const void *data, int size);

// Formats message id's UTF-16 template: '"' dropped, "%N" replaced by the
// N-th argument of types ('d' number, 's' UTF-16 text, 'c' and 'p' taken,
// not printed). Five rotating buffers of 1024 characters.
const uint16_t *StorageFormatMessage(int messageId, const char *types, ...);
// The game's string lookup for message and button texts (null: none).
typedef const uint16_t *(*StorageStringLookup)(int id);
void StorageSetStringLookup(StorageStringLookup lookup);


struct StorageDate
{
    int Year;
    int Month;  // 1 to 12
    int Day;    // 1 to 31
    int Hour;
    int Minute;
    int Second;
};
// Seconds since 2000-01-01 00:00.
uint32_t StorageTimeFromDate(const StorageDate &date);
