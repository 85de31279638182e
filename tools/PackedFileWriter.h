// Writes the packed data file: the sorted hash directory "QRVHALVE\ZDIR.BIN"
// (24-byte entries) and its numbered data files "QRVHALVE\ZZDATA<n>.BIN".
#pragma once

#include "base/files/PackedDataDevice.h"
#include "base/files/bFile.h"
#include "tools/BundleWriter.h" // WriteBytesToFile

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PackedFileWriter
{
  public:
    // A directory entry, laid out as the packed data device reads it.
    typedef PackedDataEntry Entry;

    // Stores a file in a data file (0 to 15) at its next free sector. The
    // absolute sector of the copy is the data file's sector plus its base
    // (see SetAbsoluteBase) unless one is given.
    void AddFile(const char *name, const void *data, size_t size, int dataFile = 0, int64_t absoluteSector = -1);
    // Adds a directory entry as it is, without data (for damaged directories).
    void AddRawEntry(const Entry &entry);
    // The absolute sector at which a data file starts on the medium.
    void SetAbsoluteBase(int dataFile, uint32_t sector);

    // The directory sorted by hash (stable: copies keep their order).
    std::vector<uint8_t> DirectoryBytes() const;
    const std::vector<uint8_t> &DataFileBytes(int dataFile) const;
    int DataFileCount() const;

    // Writes the directory and the data files under folder, as
    // folder/QRVHALVE/ZDIR.BIN and folder/QRVHALVE/ZZDATA<n>.BIN; false on failure.
    bool WriteTo(const std::string &folder) const;

  private:
    std::vector<Entry> mEntries;
    std::vector<uint8_t> mData[16];
    uint32_t mBase[16] = {};
};
