/*
 * Stores a profile in a single file of fixed length, a header followed by the database's blob, and
 * reads it back. Saving builds the whole image in memory, writes it to a temporary twin and then
 * commits that over the old file, so a failure leaves the previous save in place. Loading accepts
 * only the exact length and header before the database sees the blob. A save that is refused is
 * renamed to a numbered damaged name, while a lack of memory leaves it where it is.
 */
#include "feng/screens/ProfileSaveFile.h"

#include <cstdio>
#include <cstring>

#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/core/StorageDevice.h"
#include "cars/garage/ProfileDatabase.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"

// When set, SaveProfileTo stops with the temporary twin written but not committed, and reports a
// failed rename.
uint8_t gProfileSaveStopBeforeRename;

// Saving writes this many bytes and loading demands exactly as many, so a change in the blob's
// size makes existing saves count as damaged.
int GetProfileSaveFileSize()
{
    return PROFILE_SAVE_HEADER_SIZE + ProfileDatabase::GetProfileBlobSize();
}

bool GetProfileSaveFolder(char *out, int size)
{
    char root[PLATFORM_MAX_PATH];
    if (!StorageDefaultRoot(root, sizeof(root)))
        return false;
    const int written = snprintf(out, (size_t)size, "%s/%s", root, PROFILE_SAVE_FOLDER);
    // snprintf returns the length it wanted to write, so a result equal to size means the text was
    // cut: a 10-character path needs a size of 11.
    return written > 0 && written < size;
}

bool GetProfileSavePath(char *out, int size)
{
    char folder[PLATFORM_MAX_PATH];
    if (!GetProfileSaveFolder(folder, sizeof(folder)))
        return false;
    const int written = snprintf(out, (size_t)size, "%s/%s", folder, PROFILE_SAVE_NAME);
    return written > 0 && written < size;
}

static ProfileSaveResult Failed(ProfileSaveResult result, const char *path)
{
    // The texts are picked by the result's number, so their order has to follow the
    // ProfileSaveResult values, with the success value first.
    static const char *const kWhy[] = {"", "its folder could not be made", "there was no memory for it",
                                       "the file could not be created", "the data could not be written",
                                       "the new file could not replace the old one"};
    SysPrintAlert("vexorun: the profile was not saved to %s: %s; the previous save is kept\n",
                  path != nullptr ? path : "the save folder", kWhy[result]);
    return result;
}

ProfileSaveResult SaveProfileTo(ProfileDatabase *database)
{
    char folder[PLATFORM_MAX_PATH];
    char path[PLATFORM_MAX_PATH];
    if (database == nullptr || !GetProfileSaveFolder(folder, sizeof(folder)) ||
        !GetProfileSavePath(path, sizeof(path)) || !PlatformMakeFoldersDurably(folder, 0))
        return Failed(PROFILE_SAVE_NO_FOLDER, nullptr);

    // The whole file is built before anything is opened.
    const int size = GetProfileSaveFileSize();
    uint8_t *buffer = (uint8_t *)bMalloc(size, ALLOC_LOW_END);
    if (buffer == nullptr)
        return Failed(PROFILE_SAVE_NO_MEMORY, path);
    const uint32_t header = PROFILE_SAVE_HEADER;
    // The header is stored lowest byte first whatever the machine's byte order, as LoadProfileFrom
    // puts it together: 0x11223344 would be written as 44 33 22 11.
    for (int i = 0; i < PROFILE_SAVE_HEADER_SIZE; i++)
        buffer[i] = (uint8_t)(header >> (8 * i));
    // Bytes that WriteProfileBlob does not fill reach the file as zeros instead of leftover heap
    // contents.
    memset(buffer + PROFILE_SAVE_HEADER_SIZE, 0, (size_t)(size - PROFILE_SAVE_HEADER_SIZE));
    database->WriteProfileBlob(buffer + PROFILE_SAVE_HEADER_SIZE, size - PROFILE_SAVE_HEADER_SIZE);

    // The file is replaced through its temporary twin (platform/FileReplace.h): a save that
    // fails or stops anywhere keeps the previous save.
    const PlatformWriteBlock block = {buffer, size};
    const PlatformReplaceResult written = PlatformWriteReplacement(path, &block, 1, 0);
    // Freed before the result is examined, so the returns below have nothing to release.
    bFree(buffer);
    if (written == PLATFORM_REPLACE_CANNOT_CREATE)
        return Failed(PROFILE_SAVE_CANNOT_CREATE, path);
    if (written != PLATFORM_REPLACE_OK)
        return Failed(PROFILE_SAVE_WRITE_FAILED, path);
    if (gProfileSaveStopBeforeRename)
        return Failed(PROFILE_SAVE_RENAME_FAILED, path);
    // Only a failed rename counts as a failed save; any other result of the commit is reported as
    // success.
    if (PlatformCommitReplacement(path, 0) == PLATFORM_REPLACE_RENAME_FAILED)
        return Failed(PROFILE_SAVE_RENAME_FAILED, path);
    return PROFILE_SAVE_OK;
}

// The first name has no number: n of 1 gives ".damaged", n of 2 gives ".damaged-2". An n outside 1
// to PROFILE_SAVE_DAMAGED_KEPT, or a path that does not fit, gives false.
bool GetProfileDamagedPath(int n, char *out, int size)
{
    char path[PLATFORM_MAX_PATH];
    if (n < 1 || n > PROFILE_SAVE_DAMAGED_KEPT || !GetProfileSavePath(path, sizeof(path)))
        return false;
    const int written = n == 1 ? snprintf(out, (size_t)size, "%s.damaged", path)
                               : snprintf(out, (size_t)size, "%s.damaged-%d", path, n);
    return written > 0 && written < size;
}

// A save that could not be read is said on the console and moved aside under the first free
// damaged name, where no save writes; the profile stays as it was.
static void KeepDamagedSave(const char *path, const char *why)
{
    char kept[PLATFORM_MAX_PATH];
    for (int n = 1; n <= PROFILE_SAVE_DAMAGED_KEPT; n++)
    {
        PlatformFileInfo info;
        // A name that is taken or cannot be built is passed over, so with ".damaged" present the
        // file goes to ".damaged-2" and earlier kept files are not overwritten.
        if (!GetProfileDamagedPath(n, kept, sizeof(kept)) || PlatformFileStat(kept, &info))
            continue;
        if (PlatformFileRename(path, kept))
        {
            SysPrintAlert("vexorun: the save %s could not be read: %s; the profile is unchanged and the file is kept "
                          "as %s\n",
                          path, why, kept);
            return;
        }
        // A rename that fails on a free name ends the search. This and running out of names both
        // lead to the second alert, with the save left in place.
        break;
    }
    SysPrintAlert("vexorun: the save %s could not be read: %s; the profile is unchanged and the file could not be "
                  "moved aside (the next save replaces it)\n",
                  path, why);
}

bool LoadProfileFrom(ProfileDatabase *database)
{
    char root[PLATFORM_MAX_PATH];
    char path[PLATFORM_MAX_PATH];
    if (database == nullptr || !StorageDefaultRoot(root, sizeof(root)) || !GetProfileSavePath(path, sizeof(path)))
        return false;
    PlatformMakeFoldersDurably(root, 0); // reading makes the data folder, never the save's own
    const int file = PlatformFileOpen(path, false, PLATFORM_FILE_OPEN_EXISTING);
    // A save that cannot be opened, as when none has been made yet, gives a plain false with no
    // alert.
    if (file < 0)
        return false;
    const int size = GetProfileSaveFileSize();
    bool loaded = false;
    bool damaged = true; // false when the file is fine but could not be taken in (no memory)
    char why[96] = "it could not be read";
    // Starts at the local text, but ReadProfileBlob may point it at a reason of its own. It is
    // read after the blob is freed, so that reason must not lie inside the blob.
    const char *refusal = why;
    uint8_t header[PROFILE_SAVE_HEADER_SIZE];
    const int64_t fileSize = PlatformFileSize(file);
    if (fileSize != size)
        snprintf(why, sizeof(why), "it is %lld bytes long, not %d", (long long)fileSize, size);
    else if (PlatformFileRead(file, header, sizeof(header)) == (int64_t)sizeof(header))
    {
        const uint32_t found = (uint32_t)header[0] | (uint32_t)header[1] << 8 | (uint32_t)header[2] << 16 |
                               (uint32_t)header[3] << 24;
        const int blobSize = size - PROFILE_SAVE_HEADER_SIZE;
        uint8_t *blob = found == PROFILE_SAVE_HEADER ? (uint8_t *)bMalloc(blobSize, ALLOC_LOW_END) : nullptr;
        // A wrong header also leaves blob null, so it is tested first; a null blob after that can
        // only mean there was no memory.
        if (found != PROFILE_SAVE_HEADER)
            snprintf(why, sizeof(why), "its header is 0x%08X, not 0x%08X", found, (unsigned)PROFILE_SAVE_HEADER);
        else if (blob == nullptr)
            damaged = false;
        else
        {
            // The database is given the blob only when all of it was read, so a short read does
            // not touch the profile.
            loaded = PlatformFileRead(file, blob, blobSize) == blobSize &&
                     database->ReadProfileBlob(blob, blobSize, &refusal);
            bFree(blob);
        }
    }
    // Closed before KeepDamagedSave renames the file, since some systems refuse to rename a file
    // that is still open.
    PlatformFileClose(file);
    if (!loaded && damaged)
        KeepDamagedSave(path, refusal);
    else if (!loaded)
        SysPrintAlert("vexorun: the save %s was not read: there was no memory for it; the profile is unchanged\n", path);
    return loaded;
}
