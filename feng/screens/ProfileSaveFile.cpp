#include "feng/screens/ProfileSaveFile.h"

#include <cstdio>
#include <cstring>

#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/core/StorageDevice.h"
#include "cars/garage/ProfileDatabase.h"
#include "platform/FileReplace.h"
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
    if (database == nullptr || !GetProfileSaveFolder(folder, sizeof(folder)) ||
        !GetProfileSavePath(path, sizeof(path)) || !PlatformMakeFoldersDurably(folder, 0))
        return Failed(PROFILE_SAVE_NO_FOLDER, nullptr);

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

    // The file is replaced through its temporary twin (platform/FileReplace.h): a save that
    // fails or stops anywhere keeps the previous save.
    const PlatformWriteBlock block = {buffer, size};
    const PlatformReplaceResult written = PlatformWriteReplacement(path, &block, 1, 0);
    bFree(buffer);
    if (written == PLATFORM_REPLACE_CANNOT_CREATE)
        return Failed(PROFILE_SAVE_CANNOT_CREATE, path);
    if (written != PLATFORM_REPLACE_OK)
        return Failed(PROFILE_SAVE_WRITE_FAILED, path);
    if (gProfileSaveStopBeforeRename)
        return Failed(PROFILE_SAVE_RENAME_FAILED, path);
    if (PlatformCommitReplacement(path, 0) == PLATFORM_REPLACE_RENAME_FAILED)
        return Failed(PROFILE_SAVE_RENAME_FAILED, path);
    return PROFILE_SAVE_OK;
}

bool LoadProfileFrom(ProfileDatabase *database)
{
    char root[PLATFORM_MAX_PATH];
    char path[PLATFORM_MAX_PATH];
    if (database == nullptr || !StorageDefaultRoot(root, sizeof(root)) || !GetProfileSavePath(path, sizeof(path)))
        return false;
    PlatformMakeFoldersDurably(root, 0); // reading makes the data folder, never the save's own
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
