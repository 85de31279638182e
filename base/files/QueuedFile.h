// Queued asynchronous reads: every bulk read of game data is a QueuedFile
// request for one byte range of one file, completed through a callback on the
// main thread. ServiceQueuedFiles keeps at most three reads in flight, all on
// the file of the latest one started, serves waiting requests by priority,
// merges neighbouring small requests of one file into one read and cuts large
// requests into pieces.
#pragma once

#include "base/bList.h"
#include "base/files/QueuedFileRecorderLinks.h"

#include <cstdint>

static const int QUEUEDFILE_POOL_COUNT = 100;
static const int QUEUEDFILE_NAME_LENGTH = 60;
static const int QUEUEDFILE_MAX_IN_FLIGHT = 3;
static const int QUEUEDFILE_DEFAULT_PIECE = 0x100000;
static const int QUEUEDFILE_DEFAULT_PRIORITY = 5;
static const int QUEUEDFILE_MAX_HANDLE = 100000;

// Merging limits: members, span, bytes read for nobody, memory kept free.
static const int QUEUEDFILE_MERGE_MAX_MEMBERS = 16;
static const int QUEUEDFILE_MERGE_ALIGN = 0x800;
static const int QUEUEDFILE_MERGE_MAX_SPAN = 0x40000;
static const int QUEUEDFILE_MERGE_MAX_WASTE = 0x8000;

enum QueuedFileStatus
{
    QUEUEDFILE_WAITING = 0,
    QUEUEDFILE_IN_FLIGHT = 1,
    QUEUEDFILE_DONE = 2,
    QUEUEDFILE_FAILED = 3,
};

// Completion: failed is 0 for success, 1 for failure.
typedef void (*QueuedFileCallback)(void *argument, int failed);
typedef void (*QueuedFileCallback3)(void *argument, int failed, int second_argument);

struct QueuedFile : public bTNode<QueuedFile>
{
    void *Destination;
    char FileName[QUEUEDFILE_NAME_LENGTH];
    int32_t FileOffset;
    int32_t Size;
    int32_t BytesStarted;      // bytes already handed to reads
    int32_t PieceSize;         // largest single read
    int32_t Priority;          // smaller values are served first
    QueuedFileCallback Callback;
    QueuedFileCallback3 Callback3;  // used instead when UseSecondArgument is set
    void *Argument;
    int32_t SecondArgument;
    int32_t UseSecondArgument;
    int32_t Handle;
    int32_t Status;
    int32_t NameTooLong;       // the name did not fit: the request fails instead of reading another file
    float StartTime;           // seconds, when the current piece started

    // Starts the next piece of the request: status 2 at once for a size of
    // 0 (the file is not opened), 3 when the file does not open or the piece
    // would run past its end (nothing is read), else 1 while the piece is read
    // and 2 when it has arrived.
    void ReadNextChunk();
};

// A group of waiting requests read together into one buffer.
struct QueuedFileMergeGroup
{
    uint8_t *Buffer;
    int32_t First;
    int32_t End;
    int32_t TotalRequested;
    int32_t NumMembers;
    QueuedFile *Members[QUEUEDFILE_MERGE_MAX_MEMBERS];
};

// Creates "QueuedFileSlotPool" (once).
void InitQueuedFiles();

// Queues a read of size bytes at file_offset of the file into destination;
// returns the request's handle (1..100000), or 0 when no request record is left.
// A request without a destination, with a negative offset or size, or with a
// name of 60 characters or more fails (its callback gets 1); size 0 succeeds
// without reading.
int AddQueuedFile(void *destination, const char *file_name, int file_offset, int size,
                  QueuedFileCallback callback, void *argument);
int AddQueuedFileWithArgument(void *destination, const char *file_name, int file_offset, int size,
                              QueuedFileCallback3 callback, void *argument, int second_argument);

// The request with this handle (in flight first, then waiting), or null.
QueuedFile *FindQueuedFile(int handle);
void SetQueuedFilePriority(int handle, int priority, int piece_size);

// The recorder's channel of completion statuses, and their width.
static const int QUEUEDFILE_RECORDER_CHANNEL = 6;
static const int QUEUEDFILE_RECORDER_BITS = 4;

// Switches the recording (and replaying) of completion statuses on the input
// recorder (on by default).
void SetQueuedFileStatusCapture(bool on);

// Switches merging of neighbouring requests (on by default).
void SetQueuedFileMerging(bool on);

// One step of the queue: reports at most one finished read and starts waiting ones.
void ServiceQueuedFiles();

int CountQueuedFilesInFlight();
int CountQueuedFilesWaiting();
// True when nothing is waiting or in flight.
bool IsQueuedFileIdle();
// The file of the oldest request in flight (else the oldest waiting), or null.
const char *GetOldestQueuedFileName();

// Completes the members of a merged read from its buffer.
void CompleteMergedRead(void *group, int failed);

// Sets the handle the next request gets (1..100000); for tests of the wrap-around.
void SetNextQueuedFileHandle(int handle);

// Exit-time housekeeping: waits for reads in flight, then returns every request to the pool.
void ClearQueuedFiles();
