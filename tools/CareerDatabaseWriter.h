#pragma once
// Pieces for writing career databases (container 0x80034A10): a string pool that hands out the
// 16-bit offsets records refer to, tables on 16-byte payload boundaries, and the empty database a
// bundle carries before the real one.
#include <cstddef>
#include <cstdint>
#include <vector>

class ChunkWriter;

class CareerStringPool
{
  public:
    // The offset of the name in the pool, adding it when new.
    uint16_t Add(const char *name);
    const std::vector<char> &Bytes() const { return mBytes; }

  private:
    std::vector<char> mBytes;
};

// A table sub-chunk of the open database with its payload 16-byte aligned.
void AddCareerTable(ChunkWriter &w, uint32_t id, const void *records, size_t size);
template <typename T> void AddCareerTable(ChunkWriter &w, uint32_t id, const std::vector<T> &records)
{
    AddCareerTable(w, id, records.data(), records.size() * sizeof(T));
}

// A database container without sub-chunks.
void WriteEmptyCareerDatabase(ChunkWriter &w);
