// Big-file archives: a big-endian header with a directory of (offset, size,
// name) entries followed by the members' data. Members are found in a header
// image held in memory, or read through the "bf:" device, which searches its
// mounted archives like a folder.
#pragma once

#include "base/core/SysFileSystem.h"

#include <cstdint>

// Every call takes the number of header bytes the caller holds and reads
// nothing beyond them; a header cut short finds no entries.

// 0 (not a big file), 1 (0xC0 0xFB), 2 ("BIGF") or 3 ("BIG" and a digit).
int BigFileKind(const uint8_t *header, int available);
// The length of the whole header (the directory included); 0 for a non-big file.
int BigFileHeaderLength(const uint8_t *header, int available);
int BigFileEntryCount(const uint8_t *header, int available);
// 8 when the directory ends with a trailer (a letter, three digits and a
// number), filling the outputs; 0 otherwise.
int BigFileTrailer(const uint8_t *header, int available, int *version, uint32_t *value);
int BigFileVersion(const uint8_t *header, int available);
// Without a name, the entry at index; with one, the first entry of that name
// (letter case ignored). Returns the entry's name, or null with offset and size 0.
const char *BigFileFindEntry(const uint8_t *header, int available, const char *name, int index, uint32_t *offset,
                             uint32_t *size);

// Forms on a whole archive image in memory (header at its start).
// The offset of a named member, or -1.
int64_t BigFileMemberOffset(const uint8_t *image, int imageSize, const char *name);
// The member's address by name or by index, or null (also when it lies outside the image).
const uint8_t *BigFileMemberAddress(const uint8_t *image, int imageSize, const char *name, uint32_t *size);
const uint8_t *BigFileMemberAddressByIndex(const uint8_t *image, int imageSize, int index, uint32_t *size);
// Copies the name of the member at index; false when there is none or it does not fit.
bool BigFileMemberName(const uint8_t *image, int imageSize, int index, char *out, int outSize);
// Resolves "a,b,c" to member addresses; true only when every name was found.
bool BigFileMemberAddresses(const uint8_t *image, int imageSize, const char *names, const uint8_t **addresses,
                            int maxAddresses);

class BigFileDevice : public SysFileDevice
{
  public:
    struct Archive
    {
        bool InUse;
        SysFile *File;
        uint8_t *Header;
        char Name[128];
        int HeaderLength;
        int64_t FileSize;
        int64_t Position;
        int NextMounted;  // index of the next archive in mount order, -1 at the end
    };

    struct Member
    {
        bool InUse;
        int Archive;
        int64_t Start;
        int64_t Size;
        int64_t Position;
    };

    BigFileDevice(int archives, int members, Archive *archiveTable, Member *memberTable);

    // Mounts an archive; returns its index or -1 (not a big file, a header
    // shorter than its first 64 bytes or longer than the file, or no free record).
    int Mount(const char *archiveName, int flags);
    void Unmount(int index);
    // The name of the first mounted archive that holds the named member, or null.
    const char *ArchiveHolding(const char *name) const;
    // The header image of a mounted archive (for tests and tools).
    const uint8_t *GetHeader(int index, int *length) const;

    void Destroy() override;
    intptr_t Open(const char *name, int flags, SysFile **through) override;
    void Close(intptr_t handle) override;
    int64_t Read(intptr_t handle, void *destination, int64_t length) override;
    int64_t Seek(intptr_t handle, int64_t position) override;
    int64_t Size(intptr_t handle) override;
    int64_t Position(intptr_t handle) override;

  private:
    int ArchiveCount;
    int MemberCount;
    Archive *Archives;
    Member *Members;
    int FirstMounted;
    bool OwnsMemory;
    friend BigFileDevice *CreateBigFileDevice(int, int, void *);
};

// Bytes of memory CreateBigFileDevice needs.
int BigFileDeviceMemorySize(int archives, int members);
// Constructs the "bf:" device in the given memory (null: allocated here).
BigFileDevice *CreateBigFileDevice(int archives, int members, void *memory);
