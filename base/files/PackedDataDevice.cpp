/*
 * Serves reads of files packed into up to sixteen data files, using a directory sorted by name
 * hash. Load checks the whole directory before adopting it, Open looks a name up and claims a
 * record from a fixed table, and Read turns that record's position into an offset in the shared
 * data file. LastSector ties the two together: reads move it, and the next lookup uses it to
 * choose among several copies of one file. Open, Close and Read take the lock around that value
 * and around claiming and releasing records. Load has to succeed before the device is mounted.
 */
#include "base/files/PackedDataDevice.h"

#include "base/MemoryPool.h"
#include "base/core/SysCriticalSection.h"
#include "base/files/bFile.h"

#include <cstdio>
#include <cstring>
#include <new>

static const int kPriority = 100;
// Set only after Load succeeds and cleared when that device is destroyed, which lets another be
// created later.
static PackedDataDevice *sPackedDevice;

// Skips a leading "discu:" device prefix and the separators after it, so a
// name hashes the same with or without the packed device's prefix.
const char *SkipPackedDevicePrefix(const char *name)
{
    // OR with 32 lowers an ASCII letter ('D', 0x44, becomes 0x64), so the prefix matches in either
    // case. The tests stop at the first mismatch, so a name shorter than the prefix is not read
    // past its terminator.
    if ((name[0] | 32) == 'd' && (name[1] | 32) == 'i' && (name[2] | 32) == 's' && (name[3] | 32) == 'c' &&
        (name[4] | 32) == 'u' && name[5] == ':')
    {
        name += 6;
        while (*name == '\\' || *name == '/')
        {
            ++name;
        }
    }
    return name;
}

PackedDataDevice::PackedDataDevice() : SysFileDevice("discu:")
{
    Entries = nullptr;
    EntryCount = 0;
    std::memset(DataFileNames, 0, sizeof(DataFileNames));
    for (int i = 0; i < PACKED_DATA_FILES; ++i)
    {
        DataFiles[i] = nullptr;
        DataFileSizes[i] = 0;
    }
    LastSector = 0;
    SeekDistance = 0;
    std::memset(static_cast<void *>(Records), 0, sizeof(Records));
    Lock = new (std::nothrow) SysCriticalSection();
    if (Lock != nullptr)
    {
        Lock->Init();
    }
}

PackedDataDevice::~PackedDataDevice()
{
    for (int i = 0; i < PACKED_DATA_FILES; ++i)
    {
        if (DataFiles[i] != nullptr)
        {
            SysClose(DataFiles[i], kPriority);
            DataFiles[i] = nullptr;
        }
    }
    bFree(Entries);
    if (Lock != nullptr)
    {
        Lock->Delete();
        delete Lock;
    }
    if (sPackedDevice == this)
    {
        sPackedDevice = nullptr;
    }
}

bool PackedDataDevice::Load(const char *directoryName, const char *dataBaseName)
{
    // Open, Close and Read pass the lock on without testing it, so a device that could not
    // allocate one is refused here.
    if (Lock == nullptr)
    {
        return false;
    }
    SysFile *directory = SysOpen(directoryName, SYS_OPEN_READ, kPriority);
    if (directory == nullptr)
    {
        return false;
    }
    int64_t length = SysGetSize(directory, kPriority);
    // The length must be a whole number of 24-byte entries: 4800 bytes give 200 entries, 4810 are
    // refused. The upper limit keeps the later casts to int exact.
    if (length <= 0 || length % int64_t(sizeof(PackedDataEntry)) != 0 || length > 0x7FFFFFFF)
    {
        SysClose(directory, kPriority);
        return false;
    }
    PackedDataEntry *entries = static_cast<PackedDataEntry *>(bMalloc(int(length), 0));
    // A failed allocation leaves got at 0, which cannot equal the positive length, so the one test
    // below covers both that and a short read.
    int64_t got = entries != nullptr ? SysRead(directory, 0, entries, length, kPriority) : 0;
    SysClose(directory, kPriority);
    if (got != length)
    {
        bFree(entries);
        return false;
    }
    int count = int(length / int64_t(sizeof(PackedDataEntry)));

    for (int i = 0; i < PACKED_DATA_FILES; ++i)
    {
        std::snprintf(DataFileNames[i], sizeof(DataFileNames[i]), "%s%d.BIN", dataBaseName, i);
        // A missing data file is no error: its pointer stays null and Open refuses the entries
        // that name it.
        DataFiles[i] = SysOpen(DataFileNames[i], SYS_OPEN_READ, kPriority);
        DataFileSizes[i] = DataFiles[i] != nullptr ? SysGetSize(DataFiles[i], kPriority) : 0;
    }
    // A directory is used only when every entry is sorted, names a data file
    // 0 to 15 and lies inside its data file (when that file is present).
    bool valid = true;
    for (int i = 0; i < count && valid; ++i)
    {
        const PackedDataEntry &entry = entries[i];
        // Equal neighbouring hashes pass, because a file may be stored in several copies; a
        // falling hash is refused, since Find's binary search depends on the order. The range test
        // must precede the use of DataFile as an index below.
        if (entry.DataFile >= PACKED_DATA_FILES || (i > 0 && entries[i - 1].NameHash > entry.NameHash))
        {
            valid = false;
            break;
        }
        // Computed in 64 bits, as a 32-bit sector number times 2048 can exceed 32 bits. Sector 10
        // with size 5000 ends at 20480 + 5000 = 25480, and the data file must be at least that
        // long.
        int64_t end = int64_t(entry.StartSector) * PACKED_SECTOR_SIZE + int64_t(entry.Size);
        if (entry.Size > 0x7FFFFFFFu || (DataFiles[entry.DataFile] != nullptr && end > DataFileSizes[entry.DataFile]))
        {
            valid = false;
        }
    }
    if (!valid)
    {
        for (int i = 0; i < PACKED_DATA_FILES; ++i)
        {
            if (DataFiles[i] != nullptr)
            {
                SysClose(DataFiles[i], kPriority);
                DataFiles[i] = nullptr;
            }
        }
        bFree(entries);
        return false;
    }
    // The array is adopted only now, so a failed load leaves EntryCount at 0 and Find answers
    // null. From here the destructor frees it.
    Entries = entries;
    EntryCount = count;
    return true;
}

const PackedDataEntry *PackedDataDevice::Find(const char *name)
{
    uint32_t hash = bFileNameHash(name);
    if (hash == 0 || EntryCount == 0)
    {
        return nullptr;
    }
    int low = 0;
    int high = EntryCount - 1;
    int found = -1;
    // A match does not end the search; it continues to the left, so found ends at the first of
    // several equal hashes. For hash 5 in 3, 5, 5, 9 it ends at index 1, and the scan below needs
    // to look only forward.
    while (low <= high)
    {
        int middle = low + (high - low) / 2;
        if (Entries[middle].NameHash < hash)
        {
            low = middle + 1;
        }
        else
        {
            if (Entries[middle].NameHash == hash)
            {
                found = middle;
            }
            high = middle - 1;
        }
    }
    if (found < 0)
    {
        return nullptr;
    }
    const PackedDataEntry *best = &Entries[found];
    uint32_t last = LastSector;
    // The values are unsigned, so the smaller is taken from the larger to avoid wrapping. With the
    // last sector at 100, copies at 40 and 130 are 60 and 30 away and the second wins; a tie keeps
    // the earlier entry.
    uint32_t bestDistance = best->AbsoluteSector > last ? best->AbsoluteSector - last : last - best->AbsoluteSector;
    for (int i = found + 1; i < EntryCount && Entries[i].NameHash == hash; ++i)
    {
        uint32_t sector = Entries[i].AbsoluteSector;
        uint32_t distance = sector > last ? sector - last : last - sector;
        if (distance < bestDistance)
        {
            best = &Entries[i];
            bestDistance = distance;
        }
    }
    return best;
}

void PackedDataDevice::Destroy()
{
    delete this;
}

int PackedDataDevice::Available()
{
    // Also restarts the choice between copies: the next lookup measures from sector 0.
    LastSector = 0;
    SeekDistance = 0;
    return 1;
}

intptr_t PackedDataDevice::Open(const char *name, int flags, SysFile **through)
{
    if ((flags & SYS_OPEN_READ) == 0)
    {
        return -1;  // read-only: writers go on to the folder's own files
    }
    name = SkipPackedDevicePrefix(name);
    while (*name == '\\' || *name == '/')
    {
        ++name;
    }
    // Taken before Find, which reads LastSector, and held until a record is marked in use, so two
    // opens cannot claim the same one.
    SysCriticalSectionLock lock(Lock);
    const PackedDataEntry *entry = Find(name);
    if (entry == nullptr || DataFiles[entry->DataFile] == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < PACKED_OPEN_FILES; ++i)
    {
        OpenRecord &record = Records[i];
        if (record.InUse)
        {
            continue;
        }
        record.InUse = true;
        std::snprintf(record.Name, sizeof(record.Name), "%s", name);
        record.Entry = *entry;
        record.Size = entry->Size;
        record.Position = 0;
        if (through != nullptr)
        {
            *through = DataFiles[entry->DataFile];
        }
        // The handle is the record's index, so 0 is a valid handle and failure is -1, also when
        // all 64 records are in use.
        return intptr_t(i);
    }
    return -1;
}

void PackedDataDevice::Close(intptr_t handle)
{
    if (handle >= 0 && handle < PACKED_OPEN_FILES)
    {
        SysCriticalSectionLock lock(Lock);
        Records[handle].InUse = false;
    }
}

int64_t PackedDataDevice::Read(intptr_t handle, void *destination, int64_t length)
{
    if (handle < 0 || handle >= PACKED_OPEN_FILES || !Records[handle].InUse)
    {
        return 0;
    }
    OpenRecord &record = Records[handle];
    // With size 5000 and position 4096, at most 904 bytes are read; at the end of the file the
    // result is 0.
    if (length > record.Size - record.Position)
    {
        length = record.Size - record.Position;
    }
    if (length <= 0)
    {
        return 0;
    }
    {
        // Opens may run on another device's worker and read the last sector.
        SysCriticalSectionLock lock(Lock);
        // AbsoluteSector serves only the seek figures; the real offset below comes from
        // StartSector. At position 3000 of a file with absolute sector 500, a 2048-byte read
        // starts at sector 501 and leaves LastSector at 502.
        uint32_t start = uint32_t(record.Position / PACKED_SECTOR_SIZE) + record.Entry.AbsoluteSector;
        SeekDistance += start > LastSector ? start - LastSector : LastSector - start;
        LastSector = uint32_t((record.Position + length) / PACKED_SECTOR_SIZE) + record.Entry.AbsoluteSector;
    }
    int64_t offset = int64_t(record.Entry.StartSector) * PACKED_SECTOR_SIZE + record.Position;
    // The lock is already released, so an open elsewhere does not wait for this read. The position
    // advances by the bytes received, so a caller can continue after a short read.
    int64_t got = SysRead(DataFiles[record.Entry.DataFile], offset, destination, length, kPriority);
    if (got > 0)
    {
        record.Position += got;
    }
    return got > 0 ? got : 0;
}

int64_t PackedDataDevice::Seek(intptr_t handle, int64_t position)
{
    if (handle < 0 || handle >= PACKED_OPEN_FILES)
    {
        return 0;
    }
    OpenRecord &record = Records[handle];
    // A position equal to the size is accepted and makes the next read return 0. One outside the
    // file is ignored, and the unchanged position is returned.
    if (position >= 0 && position <= record.Size)
    {
        record.Position = position;
    }
    return record.Position;
}

int64_t PackedDataDevice::Size(intptr_t handle)
{
    return handle >= 0 && handle < PACKED_OPEN_FILES ? Records[handle].Size : 0;
}

int64_t PackedDataDevice::Position(intptr_t handle)
{
    return handle >= 0 && handle < PACKED_OPEN_FILES ? Records[handle].Position : 0;
}

PackedDataDevice *CreatePackedDataDevice(const char *directoryName, const char *dataBaseName)
{
    if (sPackedDevice != nullptr)
    {
        return nullptr;
    }
    PackedDataDevice *device = new (std::nothrow) PackedDataDevice();
    if (device == nullptr)
    {
        return nullptr;
    }
    if (!device->Load(directoryName, dataBaseName))
    {
        delete device;
        return nullptr;
    }
    sPackedDevice = device;
    return device;
}

bool MountPackedDataFile()
{
    static const char *const kDirectory = "QRVHALVE\\ZDIR.BIN";
    if (!SysGetFileInfo(kDirectory, SYS_OPEN_READ, nullptr, nullptr))
    {
        return false;
    }
    PackedDataDevice *device = CreatePackedDataDevice(kDirectory, "QRVHALVE\\ZZDATA");
    if (device == nullptr)
    {
        return false;
    }
    if (SysAddDevice(device) < 0)
    {
        // A refused device still belongs to this function. Deleting it also clears sPackedDevice,
        // so a later mount can try again.
        delete device;
        return false;
    }
    if (!SysAddSearchPath("discu:", true))
    {
        SysRemoveDevice(SysFindDevice("discu:"));
        return false;
    }
    return true;
}
