/*
 * Collects files into up to 16 in-memory data images and keeps a directory entry for each copy.
 * AddFile fixes an entry's sectors at once, while sorting waits until the directory bytes are
 * requested, so files can be added in any order. WriteTo then saves the directory and the data
 * images that hold bytes.
 */
#include "tools/PackedFileWriter.h"

#include "tools/ByteWriter.h"

#include <algorithm>
#include <cstdio>

void PackedFileWriter::AddFile(const char *name, const void *data, size_t size, int dataFile, int64_t absoluteSector)
{
    // Only the low four bits of the number count, so 16 means data file 0.
    std::vector<uint8_t> &bytes = mData[dataFile & 15];
    // Rounds up to a sector boundary, because the directory stores starts in whole sectors; the
    // gap is filled with zeros.
    size_t start = (bytes.size() + PACKED_SECTOR_SIZE - 1) / PACKED_SECTOR_SIZE * PACKED_SECTOR_SIZE;
    bytes.resize(start, 0);
    const uint8_t *in = static_cast<const uint8_t *>(data);
    bytes.insert(bytes.end(), in, in + size);
    Entry entry;
    entry.NameHash = bFileNameHash(name);
    entry.DataFile = uint32_t(dataFile & 15);
    entry.StartSector = uint32_t(start / PACKED_SECTOR_SIZE);
    // The base is read now, so SetAbsoluteBase must come before the files it applies to. Sector 0
    // counts as given; only a negative value selects the base.
    entry.AbsoluteSector = absoluteSector >= 0 ? uint32_t(absoluteSector) : mBase[dataFile & 15] + entry.StartSector;
    entry.Size = uint32_t(size);
    entry.Unused = 0;
    mEntries.push_back(entry);
}

void PackedFileWriter::AddRawEntry(const Entry &entry)
{
    mEntries.push_back(entry);
}

void PackedFileWriter::SetAbsoluteBase(int dataFile, uint32_t sector)
{
    mBase[dataFile & 15] = sector;
}

std::vector<uint8_t> PackedFileWriter::DirectoryBytes() const
{
    std::vector<Entry> sorted = mEntries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry &a, const Entry &b) { return a.NameHash < b.NameHash; });
    ByteWriter writer;
    for (const Entry &entry : sorted)
    {
        writer.WriteU32(entry.NameHash);
        writer.WriteU32(entry.DataFile);
        writer.WriteU32(entry.StartSector);
        writer.WriteU32(entry.AbsoluteSector);
        writer.WriteU32(entry.Size);
        writer.WriteU32(entry.Unused);
    }
    return writer.Bytes();
}

const std::vector<uint8_t> &PackedFileWriter::DataFileBytes(int dataFile) const
{
    return mData[dataFile & 15];
}

// Returns the highest used number plus one, so data in files 0 and 3 gives 4.
int PackedFileWriter::DataFileCount() const
{
    int count = 0;
    for (int i = 0; i < 16; ++i)
    {
        if (!mData[i].empty())
        {
            count = i + 1;
        }
    }
    return count;
}

// Stops at the first failure and leaves the files written before it in place.
bool PackedFileWriter::WriteTo(const std::string &folder) const
{
    if (!WriteBytesToFile(folder + "/QRVHALVE/ZDIR.BIN", DirectoryBytes()))
    {
        return false;
    }
    for (int i = 0; i < 16; ++i)
    {
        if (mData[i].empty())
        {
            continue;
        }
        char name[64];
        std::snprintf(name, sizeof(name), "/QRVHALVE/ZZDATA%d.BIN", i);
        if (!WriteBytesToFile(folder + name, mData[i]))
        {
            return false;
        }
    }
    return true;
}
