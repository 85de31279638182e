// The game's file API: open by name, read synchronously or asynchronously,
// write, close. Reads go through the core file system; it adds a small cache
// of open read handles, in-memory files (whole images read by copying), and
// the packed data file: the device "discu:" that serves the data folder's
// files out of up to 16 large data files through a sorted hash directory.
#pragma once

#include "base/core/SysFileSystem.h"

#include <cstdint>

struct bFileCacheEntry;
struct bFileReadRecord;

enum
{
    BFILE_MODE_READ = 1,
    BFILE_MODE_APPEND = 2,
    BFILE_MODE_CREATE = 6,
    BFILE_MAX_NAME = 200,  // names of 200 characters or more are refused
    BFILE_MAX_HASH_NAME = 160,
};

typedef void (*bFileCallback)(struct bFile *file, void *argument);

struct bFile
{
    int Mode;
    int Size;  // -1 when not open
    int Position;
    SysFile *Handle;
    bFileCacheEntry *CacheEntry;
    int ClosePending;
    int ReadsInFlight;
    int ReadFailures;  // reads that could not start, failed or came up short
    const uint8_t *MemoryData;  // the data of an in-memory file, else null
    char Name[BFILE_MAX_NAME];

    static void Open(bFile *file, const char *name, int mode);
    static void Close(bFile *file, bool free);
    static void OnOpenDone(SysAsyncHandle operation, int result, void *record);
    static void OnReadDone(SysAsyncHandle operation, int result, void *record);
};

// bStringHash of the name upper-cased with '/' turned into '\\', after a
// leading "discu:" prefix and its separators. Names of BFILE_MAX_HASH_NAME
// characters or more are refused: the result is 0.
uint32_t bFileNameHash(const char *name);

bFile *bOpen(const char *name, int mode, int unused = 0);
void bClose(bFile *file);
// 0 when the file does not open, else its size + 1.
int bFileExists(const char *name);
// -1 when the file does not exist, else its size.
int bFileSizeByName(const char *name);
int bFileGetSize(bFile *file);
int bFileGetPosition(bFile *file);

// Starts a read at the file's position (clamped to the end); the callback
// runs on the main thread from bServiceReads. A read that fails or delivers
// fewer bytes than asked counts in the file's ReadFailures before its
// callback runs.
void bFileRead(bFile *file, void *destination, int length, bFileCallback callback, void *argument);
// Runs the callbacks of completed reads; closes files whose close waited for them.
void bServiceReads();
// Reads and waits (base/files/ReadWait.h); a null file waits until no read is
// in flight anywhere. False when the reads stalled and the wait gave up.
bool bRead(bFile *file, void *destination, int length);
// The whole file in a buffer from bMalloc (flags plus 128-byte alignment); null
// when missing or when the read fails.
void *bReadWholeFile(const char *name, int *size, int allocationFlags);

// Writes at the position; returns the bytes written.
int bFileWrite(bFile *file, const void *data, int length);
int bFPrintf(bFile *file, const char *format, ...);
// Writes (or appends) a whole file; returns true when every byte was written.
bool bWriteFile(const char *name, const void *data, int length);
bool bAppendFile(const char *name, const void *data, int length);

void bCloseCachedHandles();
// Waits for every read, closes the cached handles and frees the file pool;
// when the reads stalled, everything stays as it is.
void bShutdownFiles();
// Reads in flight over all files.
int bGetReadsInFlight();

// The drive tried when a file to read is not found ('\0' = none).
void bSetFallbackDriveLetter(char letter);
char bGetFallbackDriveLetter();

// In-memory file images: a header and 20-byte entries {name hash, data
// offset from the image start, unused, size, unused}.
struct bMemoryFileEntry
{
    uint32_t NameHash;
    uint32_t DataOffset;
    uint32_t Unused;
    uint32_t Size;
    uint32_t Address;  // not used on this platform: addresses come from the offset
};
static_assert(sizeof(bMemoryFileEntry) == 20, "memory file entry layout");

// Registers an image of imageSize bytes; false when its entries do not fit
// inside it (such an image is not registered). The name (the file the image was
// read from, kept by the caller while the image is registered) is what reports
// about the files inside it name as their source.
bool RegisterMemoryFile(void *image, int imageSize, const char *name = nullptr);
void UnregisterMemoryFile(void *image);
// The first entry over all images whose hash matches the name; its data in *data.
const bMemoryFileEntry *FindMemoryFile(const char *name, const uint8_t **data);
// The name of the registered image that serves the name ("a memory file" for
// an unnamed one), or null when the name is not served from memory.
const char *FindMemoryFileSource(const char *name);
