/*
 * Queues file reads and carries them out piece by piece from ServiceQueuedFiles, which has to be
 * called repeatedly for anything to progress. A request waits in one list, is sorted by priority,
 * perhaps merged with its neighbours, then moves to the in-flight list while one piece is read.
 * The file layer's completion only changes the request's status; a later service call sees it at
 * the head of the list and either calls the callback or queues the request again for its next
 * piece. Requests and merge groups share one slot pool, and each record goes back to it once
 * reported or cleared.
 */
#include "base/files/QueuedFile.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/bString.h"
#include "base/core/SysTicks.h"
#include "base/files/ReadWait.h"
#include "base/files/bFile.h"
#include "platform/Clock.h"

#include <cstring>

static SlotPool *sPool = nullptr;
static bTList<QueuedFile> sWaiting;
// Kept in the order the reads were started, so the head is the oldest; sNumInFlight follows its
// length.
static bTList<QueuedFile> sInFlight;
static int sNumInFlight = 0;
// Name of the request started last; it is compared only while something is in flight.
static char sLastFileName[QUEUEDFILE_NAME_LENGTH];
static int sNextHandle = 1;
static bool sMergeOn = true;
static bool sCaptureOn = true;

QueuedFileRecorderLinks gQueuedFileRecorderLinks;

static const int MERGE_BUFFER_FLAGS = 0x1008; // low end, 64-byte alignment

void InitQueuedFiles()
{
    if (sPool)
        return;
    // One pool serves both record types, so a slot has to fit the larger.
    int slot = (int)(sizeof(QueuedFile) > sizeof(QueuedFileMergeGroup) ? sizeof(QueuedFile)
                                                                        : sizeof(QueuedFileMergeGroup));
    sPool = bNewSlotPool(slot, QUEUEDFILE_POOL_COUNT, "QueuedFileSlotPool", 0);
}

static float ClockSeconds()
{
    uint64_t frequency = PlatformCounterFrequency();
    // The division is done in double, since a large counter would lose its low digits in float. A
    // frequency of zero gives 0 instead of a division by zero.
    return frequency ? (float)((double)PlatformReadCounter() / (double)frequency) : 0.0f;
}

static QueuedFile *NewRequest(void *destination, const char *file_name, int file_offset, int size)
{
    InitQueuedFiles();
    QueuedFile *q = sPool ? (QueuedFile *)sPool->MallocSlot() : nullptr;
    if (!q)
        return nullptr;
    // Clearing the slot leaves both callbacks null and BytesStarted at 0, which the later steps
    // rely on.
    memset((void *)q, 0, sizeof(*q));
    q->Destination = destination;
    if (!file_name)
        file_name = "";
    // An overlong name is still queued, cut to fit, and only marked here. ReadNextChunk then fails
    // it, so the caller learns of it through the callback.
    q->NameTooLong = bStrLen(file_name) >= QUEUEDFILE_NAME_LENGTH;
    bSafeStrCpy(q->FileName, file_name, QUEUEDFILE_NAME_LENGTH);
    q->FileOffset = file_offset;
    q->Size = size;
    q->PieceSize = QUEUEDFILE_DEFAULT_PIECE;
    q->Priority = QUEUEDFILE_DEFAULT_PRIORITY;
    q->Handle = sNextHandle;
    // Handles wrap from the maximum back to 1, so 0 is never issued and can mean failure to the
    // callers.
    sNextHandle = sNextHandle >= QUEUEDFILE_MAX_HANDLE ? 1 : sNextHandle + 1;
    q->Status = QUEUEDFILE_WAITING;
    bNoteReadProgress();
    return q;
}

static void FreeRequest(void *record)
{
    sPool->FreeSlot(record);
}

// Only queues the request; its callback runs later, from ServiceQueuedFiles. Returns 0 when no
// slot could be had, and then the callback is never called.
int AddQueuedFile(void *destination, const char *file_name, int file_offset, int size,
                  QueuedFileCallback callback, void *argument)
{
    QueuedFile *q = NewRequest(destination, file_name, file_offset, size);
    if (!q)
        return 0;
    q->Callback = callback;
    q->Argument = argument;
    sWaiting.AddTail(q);
    return q->Handle;
}

int AddQueuedFileWithArgument(void *destination, const char *file_name, int file_offset, int size,
                              QueuedFileCallback3 callback, void *argument, int second_argument)
{
    QueuedFile *q = NewRequest(destination, file_name, file_offset, size);
    if (!q)
        return 0;
    q->Callback3 = callback;
    q->Argument = argument;
    q->SecondArgument = second_argument;
    q->UseSecondArgument = 1;
    sWaiting.AddTail(q);
    return q->Handle;
}

static QueuedFile *FindIn(bTList<QueuedFile> *list, int handle)
{
    for (QueuedFile *q = list->GetHead(); q != list->EndOfList(); q = q->GetNext())
        if (q->Handle == handle)
            return q;
    return nullptr;
}

// Requests absorbed into a merged read are in neither list, so their handles are not found while
// that read is pending.
QueuedFile *FindQueuedFile(int handle)
{
    QueuedFile *q = FindIn(&sInFlight, handle);
    return q ? q : FindIn(&sWaiting, handle);
}

// The new priority counts at the next sort and the new piece size at the next piece; a piece
// already being read is unaffected. An unknown handle is ignored.
void SetQueuedFilePriority(int handle, int priority, int piece_size)
{
    QueuedFile *q = FindQueuedFile(handle);
    if (q)
    {
        q->Priority = priority;
        q->PieceSize = piece_size;
    }
}

void SetQueuedFileStatusCapture(bool on)
{
    // When off, ObservedStatus returns the live status and neither records nor replays it.
    sCaptureOn = on;
}

void SetQueuedFileMerging(bool on)
{
    sMergeOn = on;
}

int CountQueuedFilesInFlight()
{
    return sNumInFlight;
}

int CountQueuedFilesWaiting()
{
    return sWaiting.CountElements();
}

bool IsQueuedFileIdle()
{
    return sNumInFlight == 0 && sWaiting.IsEmpty();
}

// The returned name lies inside the request's pool record, so it is good only until that request
// is freed.
const char *GetOldestQueuedFileName()
{
    if (!sInFlight.IsEmpty())
        return sInFlight.GetHead()->FileName;
    if (!sWaiting.IsEmpty())
        return sWaiting.GetHead()->FileName;
    return nullptr;
}

static void CallCallback(QueuedFile *q, int failed)
{
    if (q->UseSecondArgument)
    {
        if (q->Callback3)
            q->Callback3(q->Argument, failed, q->SecondArgument);
    }
    else if (q->Callback)
        q->Callback(q->Argument, failed);
}

// The file layer's completion of one piece: the service reports it later. A
// piece the file layer could not read in full fails the request, so nobody is
// told that a buffer holds data it never received.
static void OnPieceDone(bFile *file, void *argument)
{
    ((QueuedFile *)argument)->Status = file->ReadFailures != 0 ? QUEUEDFILE_FAILED : QUEUEDFILE_DONE;
}

// Starts one piece and always leaves a status for the service to act on, even when nothing could
// be read. The file is opened anew for each piece. With Size 100000 and PieceSize 40000,
// successive calls read 40000, 40000 and 20000 bytes.
void QueuedFile::ReadNextChunk()
{
    QueuedFile *q = this;
    q->StartTime = ClockSeconds();
    // An empty request succeeds without opening the file, whatever its name or destination.
    if (q->Size == 0)
    {
        q->Status = QUEUEDFILE_DONE;
        return;
    }
    if (q->NameTooLong || !q->Destination || q->Size < 0 || q->FileOffset < 0 || q->BytesStarted >= q->Size)
    {
        q->Status = QUEUEDFILE_FAILED;
        return;
    }
    bFile *file = bOpen(q->FileName, BFILE_MODE_READ, 0);
    if (!file)
    {
        q->Status = QUEUEDFILE_FAILED;
        return;
    }
    int remaining = q->Size - q->BytesStarted;
    // A piece size of zero or less reads all that remains.
    int piece = q->PieceSize > 0 && q->PieceSize < remaining ? q->PieceSize : remaining;
    // The sum is 64-bit, so an offset near the int limit cannot wrap and slip past the size check.
    int64_t position = (int64_t)q->FileOffset + q->BytesStarted;
    if (position + piece > (int64_t)bFileGetSize(file))
    {
        q->Status = QUEUEDFILE_FAILED;
        bClose(file);
        return;
    }
    // Status and BytesStarted are updated before the read is issued, so a completion arriving at
    // once is not overwritten.
    q->Status = QUEUEDFILE_IN_FLIGHT;
    file->Position = (int)position;
    void *destination = (uint8_t *)q->Destination + q->BytesStarted;
    q->BytesStarted += piece;
    bFileRead(file, destination, piece, OnPieceDone, q);
    bClose(file);
}

// Runs as the callback of a merged request and hands each member its part of the buffer. With
// First at 4096, a member at offset 5000 copies from byte 904. The buffer is freed only after the
// last member; the merged request itself is freed by the caller.
void CompleteMergedRead(void *argument, int failed)
{
    QueuedFileMergeGroup *group = (QueuedFileMergeGroup *)argument;
    for (int i = 0; i < group->NumMembers; i++)
    {
        QueuedFile *m = group->Members[i];
        memcpy(m->Destination, group->Buffer + (m->FileOffset - group->First), (size_t)m->Size);
        CallCallback(m, failed);
        FreeRequest(m);
    }
    bFree(group->Buffer);
    FreeRequest(group);
}

// Adds a waiting request to a merge group when the limits allow; false refuses it.
static bool QueuedFileMergeAdd(QueuedFileMergeGroup *group, QueuedFile *q)
{
    // A request that has already read a piece is refused, as a merge would read it again from its
    // start.
    if (group->NumMembers >= QUEUEDFILE_MERGE_MAX_MEMBERS || q->BytesStarted != 0 || q->NameTooLong ||
        !q->Destination || q->Size <= 0 || q->FileOffset < 0)
        return false;
    if (group->NumMembers > 0 && strcmp(q->FileName, group->Members[0]->FileName) != 0)
        return false;
    // Rounds down to the alignment, which must be a power of two for this mask. With an alignment
    // of 2048, offset 5000 would give 4096.
    int64_t first = q->FileOffset & ~(int64_t)(QUEUEDFILE_MERGE_ALIGN - 1);
    int64_t end = (int64_t)q->FileOffset + q->Size;
    if (group->NumMembers > 0)
    {
        first = first < group->First ? first : group->First;
        end = end > group->End ? end : group->End;
    }
    int64_t span = end - first;
    if (span > QUEUEDFILE_MERGE_MAX_SPAN)
        return false;
    // Waste is the part of the span nobody asked for. A span of 4096 to 7500 holding requests of
    // 1000 and 500 bytes wastes 3404 - 1500 = 1904. Overlapping requests count shared bytes twice,
    // so the figure may be negative, which passes.
    if (span - q->Size - group->TotalRequested > QUEUEDFILE_MERGE_MAX_WASTE)
        return false;
    // The largest free block must hold twice the span and still leave the maximum span over.
    if ((int64_t)bLargestMalloc(0) - QUEUEDFILE_MERGE_MAX_SPAN < 2 * span)
        return false;
    // The group changes only after every test has passed, so a refused request leaves it intact.
    group->First = (int32_t)first;
    group->End = (int32_t)end;
    group->TotalRequested += q->Size;
    group->Members[group->NumMembers++] = q;
    return true;
}

// Forms a merged read from the head of the queue when two or more requests
// qualify; the merged request takes their place at the head.
static void TryMerge()
{
    QueuedFileMergeGroup *group = (QueuedFileMergeGroup *)sPool->MallocSlot();
    if (!group)
        return;
    memset((void *)group, 0, sizeof(*group));
    // Stops at the first refusal, so the members are an unbroken run from the head and no request
    // is overtaken by a later one.
    for (QueuedFile *q = sWaiting.GetHead(); q != sWaiting.EndOfList(); q = q->GetNext())
        if (!QueuedFileMergeAdd(group, q))
            break;
    QueuedFile *merged = nullptr;
    if (group->NumMembers > 1)
    {
        group->Buffer = (uint8_t *)bMalloc(group->End - group->First, MERGE_BUFFER_FLAGS);
        if (group->Buffer)
        {
            QueuedFile *head = group->Members[0];
            merged = NewRequest(group->Buffer, head->FileName, group->First, group->End - group->First);
            if (!merged)
                bFree(group->Buffer);
        }
    }
    if (!merged)
    {
        FreeRequest(group);
        return;
    }
    // This callback also marks the request as merged: ClearQueuedFiles recognises it by the
    // pointer.
    merged->Callback = CompleteMergedRead;
    merged->Argument = group;
    merged->Priority = group->Members[0]->Priority;
    // The members leave the queue only once buffer and request exist; on any earlier failure they
    // are still waiting and are read singly.
    for (int i = 0; i < group->NumMembers; i++)
        sWaiting.Remove(group->Members[i]);
    sWaiting.AddHead(merged);
}

static int ComparePriority(QueuedFile *a, QueuedFile *b)
{
    // Gives 1 for equal priorities too; it is an ordering test, not a three-way comparison.
    return a->Priority <= b->Priority;
}

static bool HasLeftReading(void *request)
{
    return ((QueuedFile *)request)->Status != QUEUEDFILE_IN_FLIGHT;
}

// The status the service acts on: the live one, or on a replay the recorded
// one. A recorded end waits for the live read to end first, so its data is
// there; a live failure stays a failure, so nobody is told of data that never
// arrived. A value that is no status (the log departed) leaves the live one.
static int ObservedStatus(QueuedFile *q)
{
    const QueuedFileRecorderLinks &links = gQueuedFileRecorderLinks;
    int status = q->Status;
    if (!sCaptureOn)
        return status;
    if (links.IsReplaying != nullptr && links.IsReplaying() && links.Read != nullptr)
    {
        // One value is read per observation, just as recording writes one, so a replay has to
        // observe as often as the recorded run did.
        const uint32_t recorded = links.Read(QUEUEDFILE_RECORDER_BITS, QUEUEDFILE_RECORDER_CHANNEL);
        if (recorded == QUEUEDFILE_IN_FLIGHT)
            status = QUEUEDFILE_IN_FLIGHT;
        else if (recorded == QUEUEDFILE_DONE || recorded == QUEUEDFILE_FAILED)
        {
            bWaitForReads(HasLeftReading, q, READ_WAIT_FILE_READS, q->FileName);
            // If the wait gave up, the read is still in flight and stays so. A live success with a
            // recorded failure is reported as the failure.
            status = q->Status == QUEUEDFILE_IN_FLIGHT || q->Status == QUEUEDFILE_FAILED ? q->Status : (int)recorded;
        }
    }
    else if (links.IsRecording != nullptr && links.IsRecording() && links.Write != nullptr)
        links.Write((uint32_t)status, QUEUEDFILE_RECORDER_BITS, QUEUEDFILE_RECORDER_CHANNEL);
    return status;
}

// Reports the oldest read in flight when it has finished.
static void ReportOldestInFlight()
{
    if (sInFlight.IsEmpty())
        return;
    QueuedFile *q = sInFlight.GetHead();
    const int status = ObservedStatus(q);
    if (status == QUEUEDFILE_DONE)
    {
        // The request leaves the list before its callback runs, so the callback may queue new
        // reads and sees correct counts.
        sInFlight.Remove(q);
        sNumInFlight--;
        // Only one piece of a request is outstanding at a time, so once it is done, everything
        // started has arrived.
        if (q->BytesStarted >= q->Size)
        {
            CallCallback(q, 0);
            FreeRequest(q);
        }
        else
        {
            q->Status = QUEUEDFILE_WAITING;
            sWaiting.AddTail(q);
        }
    }
    else if (status == QUEUEDFILE_FAILED)
    {
        sInFlight.Remove(q);
        sNumInFlight--;
        CallCallback(q, 1);
        FreeRequest(q);
    }
}

void ServiceQueuedFiles()
{
    // Completions are collected first, so a piece that has just finished can be reported in this
    // same call. One request at most is reported per call.
    if (bGetReadsInFlight() > 0)
    {
        SysPollAlarms();
        bServiceReads();
    }
    ReportOldestInFlight();
    if (sNumInFlight >= QUEUEDFILE_MAX_IN_FLIGHT)
        return;
    while (!sWaiting.IsEmpty())
    {
        sWaiting.Sort(ComparePriority);
        QueuedFile *head = sWaiting.GetHead();
        // While a read is in flight, only requests for the same file may join it; another file
        // waits until nothing is in flight.
        if (sNumInFlight > 0 && strcmp(head->FileName, sLastFileName) != 0)
            break;
        if (sMergeOn)
            TryMerge();
        // The head may now be a merged request. It starts at once, and when queued again it has
        // bytes started, so it cannot be merged a second time.
        head = sWaiting.RemoveHead();
        bSafeStrCpy(sLastFileName, head->FileName, QUEUEDFILE_NAME_LENGTH);
        head->ReadNextChunk();
        // A request that failed or finished immediately is listed as well, and is reported in its
        // turn by a later call.
        sInFlight.AddTail(head);
        sNumInFlight++;
        if (sNumInFlight >= QUEUEDFILE_MAX_IN_FLIGHT)
            break;
    }
}

static bool AreFileReadsDone(void *)
{
    return bGetReadsInFlight() == 0;
}

// Drops all requests without calling their callbacks.
void ClearQueuedFiles()
{
    // Requests in flight are still the file layer's destination; wait for them
    // first. When they never complete, the requests stay as they are.
    if (!bWaitForReads(AreFileReadsDone, nullptr, READ_WAIT_FILE_READS, "ClearQueuedFiles"))
        return;
    bTList<QueuedFile> *lists[2] = {&sInFlight, &sWaiting};
    for (bTList<QueuedFile> *list : lists)
    {
        while (QueuedFile *q = list->RemoveHead())
        {
            // A merged read owns its group, the group's buffer and its members.
            if (q->Callback == CompleteMergedRead)
            {
                QueuedFileMergeGroup *group = (QueuedFileMergeGroup *)q->Argument;
                // Members are in neither list, so this is the only place a cleared merge returns
                // them to the pool.
                for (int i = 0; i < group->NumMembers; i++)
                    FreeRequest(group->Members[i]);
                bFree(group->Buffer);
                FreeRequest(group);
            }
            FreeRequest(q);
        }
    }
    sNumInFlight = 0;
}

void SetNextQueuedFileHandle(int handle)
{
    // A handle out of range restarts the numbering at 1, which keeps 0 reserved for failure.
    sNextHandle = handle >= 1 && handle <= QUEUEDFILE_MAX_HANDLE ? handle : 1;
}
