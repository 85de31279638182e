/*
 * Runs save, load, delete, list and similar requests one at a time on a single open device. A
 * Storage call checks its arguments, stores them in the device and returns; the work happens in
 * later calls of StorageDevice::Service, which moves the current operation on step by step.
 * Questions and closing messages go to the message interface, and an answer comes back through
 * StorageAnswer and the next Service. An operation is ended before its client hears the outcome,
 * so the client may start the next one from that callback. A save is one file, root/folder/record,
 * with a checksummed header followed by two data blocks.
 */
#include "base/core/StorageDevice.h"

#include "base/core/SysCrc32.h"
#include "base/core/SysMemory.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

// Room for the root, a folder and a file name with their separators, and a short suffix. JoinPath
// writes up to this length, so its output buffers must be at least this large.
static const int kPathLength = STORAGE_MAX_ROOT + 2 * (STORAGE_MAX_NAME + 1) + 16;

static StorageDevice *sDevice;
static StorageStringLookup sLookup;
// Kept apart from the device so that a root set before Open, or left from an earlier device, is
// used by the next one.
static char sRoot[STORAGE_MAX_ROOT + 1];

// ---------------------------------------------------------------------------
// Checksums and texts

uint32_t StorageChecksum(const void *data, int size)
{
    // Data is not touched below four bytes, which lets an empty block be passed as null; its
    // checksum is 0.
    if (size < 4)
    {
        return 0;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    const uint32_t *table = SysCrc32Table();
    // The first four bytes are loaded as an inverted big-endian word and the loop takes the rest
    // one by one. With exactly four bytes the loop does not run and both inversions cancel: 01 02
    // 03 04 gives 0x01020304.
    uint32_t h = ~((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3]);
    for (int i = 4; i < size; ++i)
    {
        h = ((h << 8) | bytes[i]) ^ table[h >> 24];
    }
    return ~h;
}

void StorageSetStringLookup(StorageStringLookup lookup)
{
    sLookup = lookup;
}

// Expands %1, %2 and so on in a looked-up text with the arguments described by types, one letter
// each: 's' is a 16-bit string, 'p' a pointer that is skipped, and others are read as int, though
// only 'd' is printed. The result lies in one of five static buffers used in turn, so it is
// overwritten by the fifth call after this one. Without a lookup or a text the result is empty.
const uint16_t *StorageFormatMessage(int messageId, const char *types, ...)
{
    static uint16_t buffers[5][1024];
    static int next = 0;
    uint16_t *out = buffers[next];
    next = (next + 1) % 5;

    struct Argument
    {
        char Type;
        long long Number;
        const uint16_t *Text;
    };
    Argument arguments[8] = {};
    int count = 0;
    va_list args;
    va_start(args, types);
    for (const char *t = types != nullptr ? types : ""; *t != '\0' && count < 8; ++t)
    {
        Argument &a = arguments[count++];
        a.Type = *t;
        // Each argument must be fetched with the type it was passed as, even when it is not
        // printed, or the ones after it would be read wrongly.
        if (*t == 's')
            a.Text = va_arg(args, const uint16_t *);
        else if (*t == 'p')
            (void)va_arg(args, void *);
        else
            a.Number = va_arg(args, int);
    }
    va_end(args);

    const uint16_t *source = sLookup != nullptr ? sLookup(messageId) : nullptr;
    int length = 0;
    const int limit = 1023;
    for (int i = 0; source != nullptr && source[i] != 0 && length < limit; ++i)
    {
        uint16_t c = source[i];
        // Double quotes in the source text are dropped.
        if (c == '"')
        {
            continue;
        }
        if (c == '%' && source[i + 1] >= '1' && source[i + 1] <= '9')
        {
            int n = 0;
            // Takes all the digits, so "%12" means argument 12 and not argument 1 followed by a 2.
            // It leaves i on the last digit, and the for loop then steps past it.
            while (source[i + 1] >= '0' && source[i + 1] <= '9')
            {
                n = n * 10 + (source[i + 1] - '0');
                ++i;
            }
            // A number without a matching argument prints nothing.
            if (n < 1 || n > count)
            {
                continue;
            }
            const Argument &a = arguments[n - 1];
            if (a.Type == 'd')
            {
                char digits[24];
                std::snprintf(digits, sizeof(digits), "%lld", a.Number);
                for (int k = 0; digits[k] != '\0' && length < limit; ++k)
                {
                    out[length++] = uint16_t(digits[k]);
                }
            }
            else if (a.Type == 's' && a.Text != nullptr)
            {
                for (int k = 0; a.Text[k] != 0 && length < limit; ++k)
                {
                    out[length++] = a.Text[k];
                }
            }
            continue;
        }
        out[length++] = c;
    }
    out[length] = 0;
    return out;
}

// Seconds since the start of 2000, from the date fields as given. For 1 March 2001: years is 1,
// leapDays is 0 / 4 + 1 = 1 and dayOfYear is 59, so days is 365 + 1 + 59 = 425 and the result
// 36720000.
uint32_t StorageTimeFromDate(const StorageDate &date)
{
    static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int years = date.Year - 2000;
    int month = date.Month < 1 ? 1 : (date.Month > 12 ? 12 : date.Month);
    bool leapYear = (date.Year % 4 == 0 && date.Year % 100 != 0) || date.Year % 400 == 0;
    // Leap days of the whole years since 2000 (2000 itself was one).
    int leapDays = years > 0 ? (years - 1) / 4 + 1 : 0;
    // The leap day of the date's own year counts only from March on; leapDays covers just the
    // years before it.
    int dayOfYear = kDaysBefore[month - 1] + (date.Day - 1) + (leapYear && month > 2 ? 1 : 0);
    int64_t days = 365 * int64_t(years) + leapDays + dayOfYear;
    return uint32_t(((days * 24 + date.Hour) * 60 + date.Minute) * 60 + date.Second);
}

// Converts a system time to the device's count through local time, so list entries show the local
// clock. Times before 2000 and failed conversions give 0.
static uint32_t TimeFromSeconds(int64_t seconds)
{
    time_t value = time_t(seconds);
    struct tm local;
    if (localtime_r(&value, &local) == nullptr)
    {
        return 0;
    }
    StorageDate date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec};
    return date.Year < 2000 ? 0 : StorageTimeFromDate(date);
}

// ---------------------------------------------------------------------------
// The default message interface

void StorageDefaultMessages::Show(const StorageMessage &message)
{
    Current = message;
    Showing = true;
    // Drops an answer given before this message was shown, so it cannot settle the new question.
    PendingAnswer = 0;
}

void StorageDefaultMessages::Clear()
{
    Showing = false;
}

// Hands out an answer once; 0 means there is none.
int StorageDefaultMessages::TakeAnswer()
{
    int answer = PendingAnswer;
    PendingAnswer = 0;
    return answer;
}

void StorageDefaultMessages::Answer(int buttonCode)
{
    PendingAnswer = buttonCode;
}

// ---------------------------------------------------------------------------
// Roots and paths

bool StorageDefaultRoot(char *out, int outSize)
{
    return PlatformUserDataFolder(out, outSize);
}

// Refuses a path that is null, cannot be resolved or is longer than STORAGE_MAX_ROOT, and keeps
// the old root then. The length check is what allows the plain string copies of the root
// elsewhere.
bool StorageSetRoot(const char *path)
{
    char full[PLATFORM_MAX_PATH];
    if (path == nullptr || !PlatformFullPath(path, full, sizeof(full)) || std::strlen(full) > STORAGE_MAX_ROOT)
    {
        return false;
    }
    std::strcpy(sRoot, full);
    if (sDevice != nullptr)
    {
        // An open device follows at once, so the remaining steps of a running operation use the
        // new root too.
        std::strcpy(sDevice->Root, sRoot);
    }
    return true;
}

// Builds root/folder, or root/folder/name plus suffix when a name is given. A path that would be
// cut short counts as a failure, so a truncated path is never used.
static bool JoinPath(char *out, const char *root, const char *folder, const char *name, const char *suffix)
{
    int written;
    if (name == nullptr)
        written = std::snprintf(out, kPathLength, "%s/%s", root, folder);
    else
        written = std::snprintf(out, kPathLength, "%s/%s/%s%s", root, folder, name, suffix);
    return written > 0 && written < kPathLength;
}

// Creates the root folder and its parents.
static bool MakeRoot(const char *root)
{
    char path[STORAGE_MAX_ROOT + 1];
    std::strcpy(path, root);
    size_t length = std::strlen(path);
    // Cuts the path at each separator in turn: "/a/b" makes "/a" and then "/a/b". Starting at 1
    // skips the leading slash.
    for (size_t i = 1; i <= length; ++i)
    {
        if (path[i] == '/' || path[i] == '\0')
        {
            char saved = path[i];
            path[i] = '\0';
            bool ok = PlatformMakeFolderExact(path);
            path[i] = saved;
            // Only the full path has to succeed; a failure on a parent is passed over, and the
            // last step shows whether it mattered.
            if (!ok && saved == '\0')
            {
                return false;
            }
        }
    }
    return true;
}

// A short read counts as a failure. A size of zero succeeds without touching data, which may then
// be null.
static bool ReadAll(int file, void *data, int64_t size)
{
    return size <= 0 || PlatformFileRead(file, data, size) == size;
}

// ---------------------------------------------------------------------------
// The device

StorageDevice *StorageGetDevice()
{
    return sDevice;
}

// Creates the device and makes it the one that the Storage calls work on. Null messages selects
// the device's built-in interface. Returns null when there is no memory; otherwise the device has
// to be released with Close, since it is constructed in memory from SysAllocMemory.
StorageDevice *StorageDevice::Open(StorageClient *client, StorageMessageInterface *messages, const void *)
{
    void *memory = SysAllocMemory(int(sizeof(StorageDevice)), 16, "StorageDevice", false);
    if (memory == nullptr)
    {
        return nullptr;
    }
    StorageDevice *device = new (memory) StorageDevice();
    device->Client = client;
    device->Messages = messages != nullptr ? messages : &device->OwnMessages;
    device->Operation = STORAGE_OP_NONE;
    device->Flags = 0;
    device->Step = 0;
    device->Answer = STORAGE_ANSWER_NONE;
    device->RecordName[0] = device->FolderName[0] = '\0';
    // The default root is used only when none was set. If that fails too, Root stays empty.
    if (sRoot[0] == '\0')
    {
        char root[PLATFORM_MAX_PATH];
        if (StorageDefaultRoot(root, sizeof(root)))
        {
            StorageSetRoot(root);
        }
    }
    std::strcpy(device->Root, sRoot);
    device->Result = STORAGE_RESULT_DONE;
    device->Error = STORAGE_ERROR_NONE;
    sDevice = device;
    return device;
}

void StorageDevice::Close(StorageDevice *device)
{
    if (device == nullptr)
    {
        return;
    }
    if (device->Client != nullptr)
    {
        // The client is told while the device is still valid and current.
        device->Client->Closed();
    }
    // Closing a device that a later Open has replaced leaves the newer one current.
    if (sDevice == device)
    {
        sDevice = nullptr;
    }
    device->~StorageDevice();
    SysFreeMemory(device);
}

// Shows a message with up to four buttons and forgets the last answer, so the following step waits
// for a new one. Text and buttons take at most five formatted strings, just the number of buffers
// StorageFormatMessage rotates through; a sixth would overwrite the message text.
static void ShowMessage(StorageDevice *device, int id, int buttonWord, int argument)
{
    StorageMessage message = {};
    message.Kind = STORAGE_MESSAGE_KIND;
    message.Id = id;
    message.Text = StorageFormatMessage(id, "d", argument);
    // Button codes are packed one per byte, lowest first, and the loop stops once the rest is
    // zero: 0x0B0A gives buttons 10 and 11. A code is also the id of its label text.
    for (int i = 0; i < 4 && (buttonWord >> (8 * i)) != 0; ++i)
    {
        int button = (buttonWord >> (8 * i)) & 0xFF;
        message.Buttons[message.ButtonCount] = button;
        message.ButtonTexts[message.ButtonCount] = StorageFormatMessage(button, "");
        ++message.ButtonCount;
    }
    device->Answer = STORAGE_ANSWER_NONE;
    device->Messages->Show(message);
}

// Makes the device idle again. Result and Error stay as they are.
static void Finish(StorageDevice *device)
{
    device->Messages->Clear();
    device->Operation = STORAGE_OP_NONE;
    device->Step = 0;
}

static void ReportFailure(StorageDevice *device)
{
    int result = device->Result;
    int error = device->Error;
    // Ending first lets the client begin another operation from inside OperationFailed.
    Finish(device);
    if (device->Client != nullptr)
    {
        device->Client->OperationFailed(result, error);
    }
}

// The last step of an operation: once the player has answered the closing
// message, a failure is reported and the operation ends. True when it ended
// well and the client is to be told its own way.
static bool FinishOnAnswer(StorageDevice *device)
{
    if (device->Answer == STORAGE_ANSWER_NONE)
    {
        return false;
    }
    if (device->Result != STORAGE_RESULT_DONE)
    {
        ReportFailure(device);
        return false;
    }
    Finish(device);
    // Without a client this is false, so callers may use Client unchecked after a true result.
    return device->Client != nullptr;
}

// A yes/no question: true while it waits or after a "no" (which cancels the
// operation), false once the player said yes and the operation goes on.
static bool WaitForYes(StorageDevice *device)
{
    if (device->Answer == STORAGE_ANSWER_NONE)
    {
        return true;
    }
    // Any answer other than yes cancels. The operation is then over and the client may already
    // have begun another, so the caller must return without changing the device.
    if (device->Answer != STORAGE_ANSWER_YES)
    {
        device->Result = STORAGE_RESULT_CANCELLED;
        device->Error = STORAGE_ERROR_NONE;
        ReportFailure(device);
        return true;
    }
    return false;
}

// Writes the save to a temporary file beside the old one and renames it over,
// so a failed or short write leaves the previous save as it was. The file is
// synced before the rename and its folder after it, so the new save survives a
// crash or power cut once this returns. A save folder that is a symbolic link
// is refused (nothing is written where it points), and the temporary file is
// made new, so a link left in its place is not followed either.
static bool WriteSave(StorageDevice *device)
{
    char folder[kPathLength], path[kPathLength];
    if (!MakeRoot(device->Root) || !JoinPath(folder, device->Root, device->FolderName, nullptr, "") ||
        !JoinPath(path, device->Root, device->FolderName, device->RecordName, "") ||
        std::strlen(path) + 4 >= (size_t)kPathLength || PlatformIsLinkExact(folder))
    {
        return false;
    }
    PlatformFileInfo info;
    // Has to be looked up before the folder is made, as it would exist in any case afterwards.
    bool newFolder = !PlatformFileStatExact(folder, &info);
    if (!PlatformMakeFolderExact(folder))
    {
        return false;
    }
    // Header, block A, block B: ReadSave relies on this order. The blocks are read from the
    // caller's memory here, in a Service call, so they must stay valid and unchanged since
    // StorageSave; a change in between would no longer match the checksums in the header.
    const PlatformWriteBlock blocks[3] = {{&device->Header, STORAGE_HEADER_SIZE},
                                          {device->SaveBlockA, device->Header.SizeA},
                                          {device->SaveBlockB, device->Header.SizeB}};
    if (PlatformReplaceFile(path, blocks, 3, PLATFORM_REPLACE_EXACT) != PLATFORM_REPLACE_OK)
    {
        return false;
    }
    // A new folder lives in the root's entries.
    return !newFolder || PlatformSyncFolderExact(device->Root);
}

// Steps: 0 looks for an existing folder and asks before replacing it, 1 waits for the yes, 2
// writes, 3 waits for the closing message to be answered. Each Service call runs one step.
static void StepSave(StorageDevice *device)
{
    char folder[kPathLength];
    PlatformFileInfo info;
    switch (device->Step)
    {
    case 0:
        if (JoinPath(folder, device->Root, device->FolderName, nullptr, "") && PlatformFileStatExact(folder, &info))
        {
            ShowMessage(device, 7, STORAGE_BUTTONS_YES_NO, device->MessageParameter);
            device->Step = 1;
            return;
        }
        // This is also the way taken when the path could not be built; WriteSave fails on the same
        // path and reports it.
        device->Step = 2;
        return;
    case 1:
        if (WaitForYes(device))
        {
            return;
        }
        device->Step = 2;
        return;
    case 2:
        if (WriteSave(device))
        {
            device->Result = STORAGE_RESULT_DONE;
            device->Error = STORAGE_ERROR_NONE;
            ShowMessage(device, 8, STORAGE_BUTTONS_OK, device->MessageParameter);
        }
        else
        {
            // The result is only stored here. The client hears of it in the last step, after the
            // answer.
            device->Result = STORAGE_RESULT_FAILED;
            device->Error = STORAGE_ERROR_IO;
            ShowMessage(device, 9, STORAGE_BUTTONS_OK, device->Error);
        }
        device->Step = 3;
        return;
    default:
        if (FinishOnAnswer(device))
        {
            device->Client->SaveDone();
        }
        return;
    }
}

// Reads a save into the client's buffers; the error code, 0 on success.
static int ReadSave(StorageDevice *device)
{
    char path[kPathLength];
    char folder[kPathLength];
    if (!JoinPath(path, device->Root, device->FolderName, device->RecordName, "") ||
        !JoinPath(folder, device->Root, device->FolderName, nullptr, ""))
    {
        return STORAGE_ERROR_NOT_FOUND;
    }
    // A save is never read through a symbolic link.
    if (PlatformIsLinkExact(folder) || PlatformIsLinkExact(path))
    {
        return STORAGE_ERROR_IO;
    }
    int file = PlatformFileOpenExact(path, false, PLATFORM_FILE_OPEN_EXISTING);
    if (file < 0)
    {
        return STORAGE_ERROR_NOT_FOUND;
    }
    int64_t length = PlatformFileSize(file);
    int error = 0;
    // A raw load hands the whole file to one buffer from the client, with no header or checksum
    // checks here; ValidateRawLoad judges the content instead. Buffers given to StorageLoad are
    // not used.
    if (device->RawLoad)
    {
        void *buffer = nullptr, *unused = nullptr;
        // The client takes the length as an int, so larger files are refused before the
        // conversion.
        if (length > 0x7FFFFFFF || device->Client == nullptr ||
            device->Client->RequestLoadBuffers(int(length), 0, &buffer, &unused) != 1 || buffer == nullptr)
            error = STORAGE_ERROR_IO;
        else if (!ReadAll(file, buffer, length))
            error = STORAGE_ERROR_IO;
        else if (!device->Client->ValidateRawLoad(buffer, int(length)))
            error = STORAGE_ERROR_DAMAGED;
        PlatformFileClose(file);
        return error;
    }
    StorageHeader &header = device->Header;
    // The order matters: the length is checked before the header is read, and the read before its
    // fields are used. The sizes are added as 64-bit values so that two large ones cannot wrap
    // around and match the file length by chance.
    if (length < STORAGE_HEADER_SIZE || !ReadAll(file, &header, STORAGE_HEADER_SIZE) || header.Magic != STORAGE_MAGIC ||
        int64_t(header.TotalSize) != length ||
        int64_t(header.SizeA) + int64_t(header.SizeB) + STORAGE_HEADER_SIZE != length ||
        StorageChecksum(&header, 24) != header.ChecksumHeader)
    {
        PlatformFileClose(file);
        return STORAGE_ERROR_DAMAGED;
    }
    // When neither block was supplied, the client is asked for buffers now that the sizes are
    // known. It may leave one null to skip that block.
    if (device->LoadBlockA == nullptr && device->LoadBlockB == nullptr)
    {
        void *a = nullptr, *b = nullptr;
        if (device->Client == nullptr || device->Client->RequestLoadBuffers(int(header.SizeA), int(header.SizeB), &a, &b) != 1)
        {
            PlatformFileClose(file);
            return STORAGE_ERROR_IO;
        }
        device->LoadBlockA = a;
        device->LoadBlockB = b;
        device->LoadCapacityA = a != nullptr ? int(header.SizeA) : 0;
        device->LoadCapacityB = b != nullptr ? int(header.SizeB) : 0;
    }
    // The stored sizes must fit the buffers they are read into.
    if ((device->LoadBlockA != nullptr && int64_t(header.SizeA) > device->LoadCapacityA) ||
        (device->LoadBlockB != nullptr && int64_t(header.SizeB) > device->LoadCapacityB))
    {
        PlatformFileClose(file);
        return STORAGE_ERROR_DAMAGED;
    }
    // The buffer is filled before its checksum can be tested, so after a damaged load it may hold
    // bad data.
    if (device->LoadBlockA != nullptr)
    {
        if (!ReadAll(file, device->LoadBlockA, header.SizeA))
            error = STORAGE_ERROR_IO;
        else if (StorageChecksum(device->LoadBlockA, int(header.SizeA)) != header.ChecksumA)
            error = STORAGE_ERROR_DAMAGED;
    }
    else if (PlatformFileSeek(file, STORAGE_HEADER_SIZE + int64_t(header.SizeA), 0) < 0)
    {
        error = STORAGE_ERROR_IO;
    }
    if (error == 0 && device->LoadBlockB != nullptr)
    {
        if (!ReadAll(file, device->LoadBlockB, header.SizeB))
            error = STORAGE_ERROR_IO;
        else if (StorageChecksum(device->LoadBlockB, int(header.SizeB)) != header.ChecksumB)
            error = STORAGE_ERROR_DAMAGED;
    }
    PlatformFileClose(file);
    return error;
}

// Reads the whole save in the first step, then waits for the closing message to be answered before
// the client is told.
static void StepLoad(StorageDevice *device)
{
    switch (device->Step)
    {
    case 0:
        device->Error = ReadSave(device);
        device->Result = device->Error == 0 ? STORAGE_RESULT_DONE : STORAGE_RESULT_FAILED;
        if (device->Error == 0)
            ShowMessage(device, 10, STORAGE_BUTTONS_OK, device->MessageParameter);
        else
            ShowMessage(device, 11, STORAGE_BUTTONS_OK, device->Error);
        device->Step = 1;
        return;
    default:
        if (FinishOnAnswer(device))
        {
            device->Client->LoadDone(device->RecordName);
        }
        return;
    }
}

// Removes the files directly inside one save folder and then the folder.
// Sub-folders are not entered: a save folder holds files only. Links are
// removed as links, never followed: a save folder that is a link goes as a
// link, and so does a link inside a save folder.
static int DeleteSaveFolder(StorageDevice *device, const char *name, bool *found)
{
    char folder[kPathLength], pattern[kPathLength + 4], file[kPathLength + 264];
    PlatformFileInfo info;
    if (!JoinPath(folder, device->Root, name, nullptr, ""))
    {
        return 0;
    }
    // Tested before the folder is looked at as a folder, so the contents behind a link are never
    // listed.
    if (PlatformIsLinkExact(folder))
    {
        *found = true;
        return PlatformFileDeleteExact(folder) ? 0 : STORAGE_ERROR_IO;
    }
    // A missing folder is not an error and leaves found as it was; StepDelete decides what that
    // means.
    if (!PlatformFileStatExact(folder, &info) || !info.IsFolder)
    {
        return 0;
    }
    *found = true;
    std::snprintf(pattern, sizeof(pattern), "%s/*", folder);
    int error = 0;
    PlatformFindRecord record;
    if (PlatformFindFirstExact(pattern, &record))
    {
        do
        {
            if (std::strcmp(record.Name, ".") == 0 || std::strcmp(record.Name, "..") == 0)
            {
                continue;
            }
            std::snprintf(file, sizeof(file), "%s/%s", folder, record.Name);
            // Skips real sub-folders but lets links to folders through to be deleted. The continue
            // still moves on to the next entry, because it jumps to the loop condition.
            if ((record.Attributes & PLATFORM_FIND_FOLDER) != 0 && !PlatformIsLinkExact(file))
            {
                continue;
            }
            if (!PlatformFileDeleteExact(file))
            {
                // A file that cannot be deleted is remembered and the rest are still tried.
                error = STORAGE_ERROR_IO;
            }
        } while (PlatformFindNext(&record));
        PlatformFindClose(&record);
    }
    if (!PlatformRemoveFolderExact(folder))
    {
        error = STORAGE_ERROR_IO;
    }
    return error;
}

// Asks once for all the names, then deletes them in a single Service call. Unlike saving and
// loading, there is no closing message.
static void StepDelete(StorageDevice *device)
{
    switch (device->Step)
    {
    case 0:
        ShowMessage(device, 12, STORAGE_BUTTONS_YES_NO, device->MessageParameter);
        device->Step = 1;
        return;
    default:
    {
        if (WaitForYes(device))
        {
            return;
        }
        bool found = false;
        int error = 0;
        for (device->DeleteIndex = 0; device->DeleteIndex < device->DeleteCount; ++device->DeleteIndex)
        {
            int one = DeleteSaveFolder(device, device->DeleteNames[device->DeleteIndex], &found);
            if (one != 0)
            {
                // The remaining names are still handled, and the last error is the one reported.
                // Folders already deleted stay deleted.
                error = one;
            }
        }
        // Missing names matter only when none was found: with three names and one existing folder
        // the delete succeeds, with no folder at all it fails as not found.
        if (error == 0 && !found)
        {
            error = STORAGE_ERROR_NOT_FOUND;
        }
        if (error != 0)
        {
            device->Result = STORAGE_RESULT_FAILED;
            device->Error = error;
            ReportFailure(device);
            return;
        }
        Finish(device);
        if (device->Client != nullptr)
        {
            device->Client->DeleteDone();
        }
        return;
    }
    }
}

// Scans the root in one Service call and shows no message. A save is listed when a folder holds a
// file of the folder's own name, which is the layout StorageSave writes. Finding nothing is
// reported as a failure, not as an empty list.
static void StepList(StorageDevice *device)
{
    char pattern[kPathLength + 4], folder[kPathLength + 264], save[2 * kPathLength];
    std::snprintf(pattern, sizeof(pattern), "%s/*", device->Root);
    int count = 0;
    PlatformFindRecord record;
    if (PlatformFindFirstExact(pattern, &record))
    {
        do
        {
            if ((record.Attributes & PLATFORM_FIND_FOLDER) == 0 || std::strcmp(record.Name, ".") == 0 ||
                std::strcmp(record.Name, "..") == 0)
            {
                continue;
            }
            // The pattern is compared with the folder name on disk, that is, the encoded name. An
            // empty pattern lets everything through.
            if (device->ListPattern[0] != '\0' && !StorageMatchName(record.Name, device->ListPattern))
            {
                continue;
            }
            // A folder that is a link is not a save: the list does not follow it.
            std::snprintf(folder, sizeof(folder), "%s/%s", device->Root, record.Name);
            int written = std::snprintf(save, sizeof(save), "%s/%s", folder, record.Name);
            PlatformFileInfo info;
            if (written <= 0 || written >= int(sizeof(save)) || PlatformIsLinkExact(folder) ||
                PlatformIsLinkExact(save) || !PlatformFileStatExact(save, &info) || info.IsFolder)
            {
                continue;
            }
            StorageFileInfo entry = {info.Size, TimeFromSeconds(info.ChangeTime), TimeFromSeconds(info.ModifiedTime)};
            ++count;
            if (device->Client != nullptr)
            {
                // Called while the list is still running, so the client cannot start another
                // operation from here; it has to wait for ListDone.
                device->Client->ListEntry(record.Name, entry);
            }
        } while (PlatformFindNext(&record));
        PlatformFindClose(&record);
    }
    if (count == 0)
    {
        device->Result = STORAGE_RESULT_FAILED;
        device->Error = STORAGE_ERROR_NOT_FOUND;
        ReportFailure(device);
        return;
    }
    Finish(device);
    if (device->Client != nullptr)
    {
        device->Client->ListDone();
    }
}

// Has to be called again and again: each call takes a waiting answer and runs one step of the
// current operation. The message interface is updated even when idle. It is used after the client
// callbacks return, so the device must stay open during them.
void StorageDevice::Service()
{
    if (Operation != STORAGE_OP_NONE)
    {
        int code = Messages->TakeAnswer();
        // Button codes 10 to 13 become answers 1 to 4, undoing the +9 in StorageAnswer. Other
        // codes leave the operation waiting.
        if (code >= 10 && code <= 13)
        {
            Answer = code - 9;
        }
        switch (Operation)
        {
        case STORAGE_OP_FREE_SPACE:
        {
            uint64_t bytes = 0, clusters = 0, perCluster = 0;
            bool ok = PlatformDiskFree(Root[0] != '\0' ? Root : "/", &bytes, &clusters, &perCluster);
            if (!ok)
            {
                // The root may not exist yet: ask the folder above it.
                ok = PlatformDiskFree("/", &bytes, &clusters, &perCluster);
            }
            Finish(this);
            if (Client != nullptr)
            {
                Client->FreeSpace(ok ? STORAGE_RESULT_DONE : STORAGE_RESULT_FAILED, ok ? 0 : STORAGE_ERROR_IO, clusters,
                                  perCluster);
            }
            break;
        }
        case STORAGE_OP_CAPACITY:
            Finish(this);
            if (Client != nullptr)
            {
                Client->Capacity(STORAGE_CAPACITY);
            }
            break;
        case STORAGE_OP_MOUNT:
            Flags |= STORAGE_MOUNTED_FLAGS;
            // As in the other cases, the device is made idle before the callback.
            Finish(this);
            if (Client != nullptr)
            {
                Client->MountDone(true);
            }
            break;
        case STORAGE_OP_SAVE:
            StepSave(this);
            break;
        case STORAGE_OP_LOAD:
            StepLoad(this);
            break;
        case STORAGE_OP_DELETE:
            StepDelete(this);
            break;
        case STORAGE_OP_LIST:
            StepList(this);
            break;
        default:
            Finish(this);
            break;
        }
    }
    Messages->Update();
}

// ---------------------------------------------------------------------------
// Starting operations

static StorageDevice *IdleDevice()
{
    return sDevice != nullptr && sDevice->Operation == STORAGE_OP_NONE ? sDevice : nullptr;
}

// Clears what the last operation left behind, above all its answer, which would otherwise settle
// the first question of the new one.
static void Begin(StorageDevice *device, int operation)
{
    device->Operation = operation;
    device->Step = 0;
    device->Answer = STORAGE_ANSWER_NONE;
    device->Result = STORAGE_RESULT_BUSY;
    device->Error = STORAGE_ERROR_NONE;
}

bool StorageGetFreeSpace()
{
    StorageDevice *device = IdleDevice();
    if (device == nullptr)
    {
        return false;
    }
    Begin(device, STORAGE_OP_FREE_SPACE);
    return true;
}

// Null lists every save. A pattern too long for the device's buffer, terminator included, is
// refused and not cut.
bool StorageListSaves(const char *pattern, int)
{
    StorageDevice *device = IdleDevice();
    if (device == nullptr || (pattern != nullptr && std::strlen(pattern) >= sizeof(device->ListPattern)))
    {
        return false;
    }
    std::strcpy(device->ListPattern, pattern != nullptr ? pattern : "");
    Begin(device, STORAGE_OP_LIST);
    return true;
}

// Starts a save; true means only that it has begun. The name is encoded and copied, but the blocks
// are kept as pointers and must live until the operation ends. A null block is accepted only with
// size 0.
bool StorageSave(const uint16_t *name, const void *blockA, const void *blockB, int sizeA, int sizeB,
                 int messageParameter)
{
    StorageDevice *device = IdleDevice();
    char encoded[STORAGE_MAX_NAME + 1];
    if (device == nullptr || !StorageEncodeSafeName(name, encoded) || sizeA < 0 || sizeB < 0 ||
        (sizeA > 0 && blockA == nullptr) || (sizeB > 0 && blockB == nullptr) ||
        int64_t(sizeA) + sizeB + STORAGE_HEADER_SIZE > 0x7FFFFFFF)
    {
        return false;
    }
    std::strcpy(device->RecordName, encoded);
    // Folder and file share one name, so saving "x" writes root/x/x with x in its encoded form.
    std::strcpy(device->FolderName, encoded);
    StorageHeader &header = device->Header;
    header.Magic = STORAGE_MAGIC;
    header.TotalSize = uint32_t(STORAGE_HEADER_SIZE + sizeA + sizeB);
    header.SizeA = uint32_t(sizeA);
    header.SizeB = uint32_t(sizeB);
    header.ChecksumA = StorageChecksum(blockA, sizeA);
    header.ChecksumB = StorageChecksum(blockB, sizeB);
    // Must come last: it covers the first 24 bytes of the header, so the fields there have to be
    // final.
    header.ChecksumHeader = StorageChecksum(&header, 24);
    device->SaveBlockA = blockA;
    device->SaveBlockB = blockB;
    device->MessageParameter = messageParameter;
    Begin(device, STORAGE_OP_SAVE);
    return true;
}

// Starts a load. The buffers are filled during a later Service call and must stay valid until
// then. One null block is skipped; when both are null, the client is asked for buffers once the
// sizes are known.
bool StorageLoad(const uint16_t *name, void *blockA, int capacityA, void *blockB, int capacityB, int messageParameter,
                 int options)
{
    StorageDevice *device = IdleDevice();
    if (device == nullptr || name == nullptr)
    {
        return false;
    }
    char folder[STORAGE_MAX_NAME + 1], record[STORAGE_MAX_NAME + 1];
    if ((options & STORAGE_LOAD_SPLIT_NAME) != 0)
    {
        // "folder/file": each part must stay a single safe name.
        int split = -1;
        for (int i = 0; name[i] != 0; ++i)
        {
            if (name[i] == '/' || name[i] == '\\')
            {
                // Keeps the last separator: "slot/data" gives split 4, folder "slot" and file
                // "data".
                split = i;
            }
        }
        uint16_t folderText[STORAGE_MAX_NAME * 2 + 2];
        // Refuses a name with no separator or with an empty folder part, and a folder part that
        // would leave no room for the terminator.
        if (split <= 0 || split >= int(sizeof(folderText) / sizeof(folderText[0])))
        {
            return false;
        }
        std::memcpy(folderText, name, size_t(split) * sizeof(uint16_t));
        folderText[split] = 0;
        if (!StorageEncodeSafeName(folderText, folder) || !StorageEncodeSafeName(name + split + 1, record))
        {
            return false;
        }
    }
    else
    {
        if (!StorageEncodeSafeName(name, record))
        {
            return false;
        }
        // Without the split option, the path matches the one StorageSave uses.
        std::strcpy(folder, record);
    }
    std::strcpy(device->FolderName, folder);
    std::strcpy(device->RecordName, record);
    device->LoadBlockA = blockA;
    device->LoadBlockB = blockB;
    // A missing block gets capacity 0 whatever was passed.
    device->LoadCapacityA = blockA != nullptr ? capacityA : 0;
    device->LoadCapacityB = blockB != nullptr ? capacityB : 0;
    device->LoadOptions = options;
    device->RawLoad = (options & STORAGE_LOAD_RAW) != 0 ? 1 : 0;
    device->MessageParameter = messageParameter;
    Begin(device, STORAGE_OP_LOAD);
    return true;
}

// Takes one to eight names, encoded and copied into the device, so the caller's strings are not
// needed afterwards. One name that cannot be encoded refuses the whole request before anything is
// deleted.
bool StorageDeleteMany(int count, const uint16_t *const *names, int messageParameter)
{
    StorageDevice *device = IdleDevice();
    if (device == nullptr || count <= 0 || count > 8)
    {
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!StorageEncodeSafeName(names[i], device->DeleteNames[i]))
        {
            return false;
        }
    }
    device->DeleteCount = count;
    device->DeleteIndex = 0;
    device->MessageParameter = messageParameter;
    Begin(device, STORAGE_OP_DELETE);
    return true;
}

bool StorageDelete(const uint16_t *name, int messageParameter)
{
    return StorageDeleteMany(1, &name, messageParameter);
}

// Mounting is finished by Service, but unmounting happens at once and calls the client before this
// returns.
bool StorageMount(bool on)
{
    StorageDevice *device = IdleDevice();
    if (device == nullptr)
    {
        return false;
    }
    if (on)
    {
        Begin(device, STORAGE_OP_MOUNT);
        return true;
    }
    device->Flags &= ~STORAGE_MOUNTED_FLAGS;
    if (device->Client != nullptr)
    {
        device->Client->MountDone(false);
    }
    return true;
}

bool StorageCapacity()
{
    StorageDevice *device = IdleDevice();
    if (device == nullptr)
    {
        return false;
    }
    Begin(device, STORAGE_OP_CAPACITY);
    return true;
}

// Takes an answer from 1 to 4 and passes it on as a button code: 2 becomes 11, which Service turns
// back into 2. It has no effect on the operation until that Service call.
void StorageAnswer(int answer)
{
    if (sDevice != nullptr && answer >= 1 && answer <= 4)
    {
        sDevice->Messages->Answer(answer + 9);
    }
}
