#include "feng/screens/ProfileSaveFile.h"

#include <cstdio>
#include <cstring>

#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/core/StorageDevice.h"
#include "cars/garage/ProfileDatabase.h"
#include "platform/Files.h"

uint8_t gProfileSaveStopBeforeRename;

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

// Creates each missing folder along the path.
static bool MakeFolders(const char *path)
{
    char partial[PLATFORM_MAX_PATH];
    const size_t length = strlen(path);
    if (length >= sizeof(partial))
        return false;
    for (size_t i = 1; i <= length; i++)
    {
        if (path[i] != '/' && path[i] != 0)
            continue;
        memcpy(partial, path, i);
        partial[i] = 0;
        PlatformFileInfo info;
        if (PlatformFileStat(partial, &info))
        {
            if (!info.IsFolder)
                return false;
            continue;
        }
        if (!PlatformMakeFolder(partial))
            return false;
    }
    return true;
}

static ProfileSaveResult Failed(ProfileSaveResult result, const char *path)
{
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
    char temporary[PLATFORM_MAX_PATH + 8];
    if (database == nullptr || !GetProfileSaveFolder(folder, sizeof(folder)) ||
        !GetProfileSavePath(path, sizeof(path)) || !MakeFolders(folder))
        return Failed(PROFILE_SAVE_NO_FOLDER, nullptr);
    snprintf(temporary, sizeof(temporary), "%s.tmp", path);

    // The whole file is built before anything is opened.
    const int size = GetProfileSaveFileSize();
    uint8_t *buffer = (uint8_t *)bMalloc(size, ALLOC_LOW_END);
    if (buffer == nullptr)
        return Failed(PROFILE_SAVE_NO_MEMORY, path);
    const uint32_t header = PROFILE_SAVE_HEADER;
    for (int i = 0; i < PROFILE_SAVE_HEADER_SIZE; i++)
        buffer[i] = (uint8_t)(header >> (8 * i));
    memset(buffer + PROFILE_SAVE_HEADER_SIZE, 0, (size_t)(size - PROFILE_SAVE_HEADER_SIZE));
    database->WriteProfileBlob(buffer + PROFILE_SAVE_HEADER_SIZE, size - PROFILE_SAVE_HEADER_SIZE);

    // The temporary file is made new: whatever stands in its place (a file left by a stopped save,
    // or a link pointing elsewhere) is removed first, never written through.
    PlatformFileDelete(temporary);
    const int file = PlatformFileOpen(temporary, true, PLATFORM_FILE_CREATE_NEW);
    if (file < 0)
    {
        bFree(buffer);
        return Failed(PROFILE_SAVE_CANNOT_CREATE, path);
    }
    const bool written = PlatformFileWrite(file, buffer, size) == size && PlatformFileSync(file);
    PlatformFileClose(file);
    bFree(buffer);
    if (!written)
    {
        PlatformFileDelete(temporary);
        return Failed(PROFILE_SAVE_WRITE_FAILED, path);
    }
    if (gProfileSaveStopBeforeRename)
        return Failed(PROFILE_SAVE_RENAME_FAILED, path);
    if (!PlatformFileRename(temporary, path))
    {
        PlatformFileDelete(temporary);
        return Failed(PROFILE_SAVE_RENAME_FAILED, path);
    }
    PlatformSyncFolder(folder);
    return PROFILE_SAVE_OK;
}

bool LoadProfileFrom(ProfileDatabase *database)
{
    char root[PLATFORM_MAX_PATH];
    char path[PLATFORM_MAX_PATH];
    if (database == nullptr || !StorageDefaultRoot(root, sizeof(root)) || !GetProfileSavePath(path, sizeof(path)))
        return false;
    MakeFolders(root); // reading makes the data folder, never the save's own
    const int file = PlatformFileOpen(path, false, PLATFORM_FILE_OPEN_EXISTING);
    if (file < 0)
        return false;
    const int size = GetProfileSaveFileSize();
    bool loaded = false;
    uint8_t header[PROFILE_SAVE_HEADER_SIZE];
    if (PlatformFileSize(file) == size && PlatformFileRead(file, header, sizeof(header)) == (int64_t)sizeof(header) &&
        ((uint32_t)header[0] | (uint32_t)header[1] << 8 | (uint32_t)header[2] << 16 | (uint32_t)header[3] << 24) ==
            PROFILE_SAVE_HEADER)
    {
        const int blobSize = size - PROFILE_SAVE_HEADER_SIZE;
        uint8_t *blob = (uint8_t *)bMalloc(blobSize, ALLOC_LOW_END);
        if (blob != nullptr)
        {
            loaded = PlatformFileRead(file, blob, blobSize) == blobSize && database->ReadProfileBlob(blob, blobSize);
            bFree(blob);
        }
    }
    PlatformFileClose(file);
    return loaded;
}
