// Whole-file loads on top of the core file system: asynchronous loads that
// finish holding a buffer with the whole file (or data read into the caller's
// buffer), and synchronous whole-file calls that run with the serving device
// held to the game's own priorities. Buffers this layer allocates come from
// SysAllocMemory and go back with SysFreeMemory.
#pragma once

#include "base/core/SysFileSystem.h"

#include <cstdint>

typedef uint32_t AsyncFileHandle;
typedef void (*AsyncFileCallback)(AsyncFileHandle handle);

enum
{
    ASYNCFILE_MAX_RECORDS = 256,
    ASYNCFILE_FLAG_HIGH_END = 0x100,  // allocate buffers at the high end
    ASYNCFILE_FLAG_PLACEMENT = 0x400,
};

// Once: a table of count records (at most 256).
bool AsyncFileInit(int count, int flags);
// Loads a whole file into a buffer allocated here; 0 when no record is free.
AsyncFileHandle AsyncLoadFile(const char *name, int flags);
// Loads up to size bytes of a file into the caller's buffer.
AsyncFileHandle AsyncLoadFileInto(const char *name, void *buffer, int size);
// Reads from a file already open, without closing it.
AsyncFileHandle AsyncReadFile(SysFile *file, int64_t position, void *buffer, int size);
// Stores the callback (unless one is set); called at once when already complete.
void AsyncFileSetCallback(AsyncFileHandle handle, AsyncFileCallback callback);
// 1 when no core operation is in progress, 0 otherwise, 255 for an invalid handle.
int AsyncFileIsDone(AsyncFileHandle handle);
// Waits for the load and hands over its buffer and byte count, freeing the
// record: 1, or -1 (null, 0) when it was cancelled or the handle is invalid.
int AsyncFileFinish(AsyncFileHandle handle, void **buffer, int *size);
// Cancels the load (a close under way still finishes). A cancelled load that
// nobody waits for in AsyncFileFinish gives its record and buffer back by itself.
void AsyncFileCancel(AsyncFileHandle handle);
void AsyncFileShutdown();

// The disk cache's prefetch thread is never started: these find no thread.
void AsyncFileSuspendPrefetch();
void AsyncFileResumePrefetch();

bool SysFileExistsNow(const char *name);
// -1 when the file does not open.
int64_t SysGetFileSizeNow(const char *name);
// The whole file in a new buffer (alignment 128; flags bit 8 high end); null on failure.
void *SysLoadWholeFile(const char *name, int *size, int flags);
// Reads up to size bytes into buffer; returns the bytes read or -1 when it does not open.
int SysLoadFileInto(const char *name, void *buffer, int size, int flags);
// SysLoadWholeFile for each name; true only when all loaded (buffers[i], sizes[i]).
bool SysLoadFiles(int count, const char *const *names, void **buffers, int *sizes);
// The whole header of a big file (its first 2048 bytes and the rest); null otherwise.
void *SysLoadBigFileHeader(const char *name, int flags);
// Creates or overwrites a file with data; true when every byte was written.
bool SysSaveWholeFile(const char *name, const void *data, int size);
// Creates every folder along a path ('\\' separates, or '/' when it has no '\\').
bool CreateDirectoryPath(const char *path);
