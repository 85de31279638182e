// The packed data file: a directory file and up to 16 data files in one
// folder, read through the "discu:" device of the core file system, which the
// bFile API finds first on the search path once mounted.
#pragma once

#include "base/core/SysFileSystem.h"

#include <cstdint>

// One 24-byte record of the packed data file's directory.
struct PackedDataEntry
{
    uint32_t NameHash;
    uint32_t DataFile;     // 0 to 15
    uint32_t StartSector;  // within the data file, in 2048-byte sectors
    uint32_t AbsoluteSector;
    uint32_t Size;
    uint32_t Unused;
};
static_assert(sizeof(PackedDataEntry) == 24, "packed directory entry layout");

enum
{
    PACKED_DATA_FILES = 16,
    PACKED_SECTOR_SIZE = 2048,
    PACKED_OPEN_FILES = 64,
};

// The "discu:" device: reads the files of the packed data file.
class PackedDataDevice : public SysFileDevice
{
  public:
    PackedDataDevice();
    ~PackedDataDevice() override;

    // Reads the directory and opens the data files; false when the directory
    // is missing or not a valid directory of these data files.
    bool Load(const char *directoryName, const char *dataBaseName);
    // The entry of a name (nearest copy to the last sector read), or null.
    const PackedDataEntry *Find(const char *name);

    void Destroy() override;
    int Available() override;
    intptr_t Open(const char *name, int flags, SysFile **through) override;
    void Close(intptr_t handle) override;
    int64_t Read(intptr_t handle, void *destination, int64_t length) override;
    int64_t Seek(intptr_t handle, int64_t position) override;
    int64_t Size(intptr_t handle) override;
    int64_t Position(intptr_t handle) override;

    int64_t GetSeekDistance() const { return SeekDistance; }
    uint32_t GetLastSector() const { return LastSector; }

    struct OpenRecord
    {
        bool InUse;
        char Name[128];
        PackedDataEntry Entry;
        int64_t Size;
        int64_t Position;
    };

  private:
    PackedDataEntry *Entries;
    int EntryCount;
    char DataFileNames[PACKED_DATA_FILES][64];
    SysFile *DataFiles[PACKED_DATA_FILES];
    int64_t DataFileSizes[PACKED_DATA_FILES];
    uint32_t LastSector;
    int64_t SeekDistance;
    OpenRecord Records[PACKED_OPEN_FILES];
    struct SysCriticalSection *Lock;
};

// Skips a leading "discu:" device prefix and the separators after it, so a
// name hashes the same with or without the packed device's prefix.
const char *SkipPackedDevicePrefix(const char *name);

// Creates the one packed data device ("discu:"); null when one exists or the
// directory does not load.
PackedDataDevice *CreatePackedDataDevice(const char *directoryName, const char *dataBaseName);
// Mounts "QRVHALVE\\ZDIR.BIN" when present: adds "discu:" to the devices and to
// the front of the search path. True when mounted.
bool MountPackedDataFile();
