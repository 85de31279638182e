/*
 * Reads the directories of big-file archives and serves their members as files. The first half
 * works on a header or archive image in memory: it tells the kind by the first bytes, then walks
 * the entries within the bounds of what the caller holds. The "bf:" device builds on this. Mount
 * opens an archive and keeps its header, Open looks a name up in the mounted headers and takes a
 * member slot, and Read turns the slot's position into a position in the archive's file. Archives
 * and members sit in fixed tables and refer to each other by index, with -1 ending the list of
 * mounted ones.
 */
#include "base/core/BigFile.h"

#include "base/core/BigEndian.h"
#include "base/core/SysMemory.h"

#include <cstdio>
#include <cstring>
#include <new>

static const int kPriority = 100;
// How much Mount reads to learn the header's length, and also the shortest header it accepts.
static const int kFirstRead = 64;

// A big-endian field of 1 to 8 bytes (wider offsets of kind-3 headers are
// read in two parts); false for widths outside 1..8.
static bool ReadField(const uint8_t *bytes, int width, uint64_t *value)
{
    // The width of a kind-3 offset comes from a character in the header, so it can be out of range
    // and has to be checked before bytes are read.
    if (width < 1 || width > 8)
    {
        return false;
    }
    // A wider field is split into its high bytes and its last four: the five bytes 01 00 00 00 02
    // give 1 shifted up by 32 plus 2, which is 0x100000002.
    if (width <= 4)
    {
        *value = ReadBigEndianNumber(bytes, width);
    }
    else
    {
        *value = (uint64_t(ReadBigEndianNumber(bytes, width - 4)) << 32) | ReadBigEndianNumber(bytes + width - 4, 4);
    }
    return true;
}

// Member names match without regard to case.
static bool NamesMatch(const char *a, const char *b)
{
    for (;; ++a, ++b)
    {
        // Both characters are folded to upper case and to the backslash, so "data/a.bin" matches
        // "DATA\A.BIN". Only the ASCII letters are folded.
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x == '/') x = '\\';
        if (y == '/') y = '\\';
        if (x != y)
        {
            return false;
        }
        if (x == '\0')
        {
            return true;
        }
    }
}

// Returns 1 to 3 for the three header layouts and 0 for anything else. The other functions go by
// this number to find the header's fields.
int BigFileKind(const uint8_t *header, int available)
{
    if (header == nullptr || available < 4)
    {
        return 0;
    }
    if (header[0] == 0xC0 && header[1] == 0xFB)
    {
        return 1;
    }
    // The full "BIGF" must be tested before the bare "BIG" below, which would take it for kind 3
    // and read its 'F' as a width.
    if ((header[0] == 'B' && header[1] == 'I' && header[2] == 'G' && header[3] == 'F') ||
        (header[0] == 0x53 && header[1] == 0x68 && header[2] == 0x70))
    {
        return 2;
    }
    if (header[0] == 'B' && header[1] == 'I' && header[2] == 'G')
    {
        return 3;
    }
    return 0;
}

// Gives the length the header claims, which may be more than the caller holds; this is how loaders
// learn how much to read. It is 0 when the kind is unknown or too few bytes are there.
int BigFileHeaderLength(const uint8_t *header, int available)
{
    switch (BigFileKind(header, available))
    {
    case 1:
        // The stored number leaves out the first four bytes: a field of 60 means a header of 64.
        return int(ReadBigEndianNumber(header + 2, 2)) + 4;
    case 2:
    case 3:
        if (available < 16)
        {
            return 0;
        }
        {
            uint32_t length = ReadBigEndianNumber(header + 12, 4);
            // Lengths are ints in this code, so a number above 0x7FFFFFFF is treated as no header.
            return length > 0x7FFFFFFFu ? 0 : int(length);
        }
    default:
        return 0;
    }
}

// The count is the header's claim too; BigFileFindEntry checks each entry against the end of the
// header while it walks.
int BigFileEntryCount(const uint8_t *header, int available)
{
    switch (BigFileKind(header, available))
    {
    case 1:
        return available >= 6 ? int(ReadBigEndianNumber(header + 4, 2)) : 0;
    case 2:
    case 3:
        if (available < 16)
        {
            return 0;
        }
        {
            uint32_t count = ReadBigEndianNumber(header + 8, 4);
            return count > 0x7FFFFFFFu ? 0 : int(count);
        }
    default:
        return 0;
    }
}

// The part of the header both the caller holds and the header claims.
static int UsableLength(const uint8_t *header, int available)
{
    int length = BigFileHeaderLength(header, available);
    return length < available ? length : available;
}

// Looks for an optional block in the last 8 bytes of the header: a letter, three digits and a
// big-endian number. Returns its size, 8, or 0 when there is none, and the outputs are written
// only when it is found.
int BigFileTrailer(const uint8_t *header, int available, int *version, uint32_t *value)
{
    int length = BigFileHeaderLength(header, available);
    int firstEntry = BigFileKind(header, available) == 1 ? 6 : 16;
    // The whole header must be in memory, as the trailer is found from its end, and the trailer
    // must not reach into the fixed fields. For kinds 2 and 3 that takes at least 16 + 8 = 24
    // bytes.
    if (length == 0 || length > available || length - 8 < firstEntry)
    {
        return 0;
    }
    const uint8_t *trailer = header + length - 8;
    bool letter = (trailer[0] >= 'A' && trailer[0] <= 'Z') || (trailer[0] >= 'a' && trailer[0] <= 'z');
    for (int i = 1; i <= 3; ++i)
    {
        letter = letter && trailer[i] >= '0' && trailer[i] <= '9';
    }
    if (!letter)
    {
        return 0;
    }
    // The digits are read as a decimal number, so "A123" gives 123.
    if (version != nullptr)
    {
        *version = (trailer[1] - '0') * 100 + (trailer[2] - '0') * 10 + (trailer[3] - '0');
    }
    if (value != nullptr)
    {
        *value = ReadBigEndianNumber(trailer + 4, 4);
    }
    return 8;
}

int BigFileVersion(const uint8_t *header, int available)
{
    int version = 0;
    return BigFileTrailer(header, available, &version, nullptr) != 0 ? version : 0;
}

// Walks the entries from the first, since names differ in length and no entry can be reached
// directly. With a name it returns the first match and ignores the index; with a null name it
// returns the entry at that index. The result points into the header and lives as long as it does.
const char *BigFileFindEntry(const uint8_t *header, int available, const char *name, int index, uint32_t *offset,
                             uint32_t *size)
{
    if (offset != nullptr) *offset = 0;
    if (size != nullptr) *size = 0;
    int kind = BigFileKind(header, available);
    if (kind == 0)
    {
        return nullptr;
    }
    // Kind 1 has three-byte fields, and its entries follow the 6 fixed bytes.
    int offsetWidth = 3, sizeWidth = 3, position = 6;
    if (kind == 2)
    {
        offsetWidth = sizeWidth = 4;
        position = 16;
    }
    else if (kind == 3)
    {
        // The fourth character gives the offset width. Below '5' the size is as wide as the
        // offset, from there on it stays at four bytes: "BIG3" has 3 and 3, "BIG5" has 5 and 4.
        offsetWidth = header[3] - '0';
        sizeWidth = header[3] < '5' ? offsetWidth : 4;
        position = 16;
    }
    int end = UsableLength(header, available);
    // The trailer lies behind the entries, so the walk has to stop before it or its bytes would be
    // read as an entry.
    if (BigFileTrailer(header, available, nullptr, nullptr) != 0)
    {
        end = BigFileHeaderLength(header, available) - 8;
    }
    int count = BigFileEntryCount(header, available);
    for (int i = 0; i < count; ++i)
    {
        // Both numbers and at least one byte of name must lie before the end. A damaged entry ends
        // the search, but entries ahead of it can still be found.
        if (position + offsetWidth + sizeWidth >= end)
        {
            return nullptr;
        }
        uint64_t entryOffset, entrySize;
        if (!ReadField(header + position, offsetWidth, &entryOffset) ||
            !ReadField(header + position + offsetWidth, sizeWidth, &entrySize))
        {
            return nullptr;
        }
        const char *entryName = reinterpret_cast<const char *>(header + position + offsetWidth + sizeWidth);
        // The terminator is looked for within the header before the name is compared, so
        // NamesMatch can't run past the end.
        const void *terminator = std::memchr(entryName, 0, size_t(end - (position + offsetWidth + sizeWidth)));
        if (terminator == nullptr)
        {
            return nullptr;
        }
        bool match = name == nullptr ? i == index : NamesMatch(entryName, name);
        if (match)
        {
            // The outputs are 32 bits wide; a wider offset or size is refused rather than cut off.
            if (entryOffset > 0xFFFFFFFFull || entrySize > 0xFFFFFFFFull)
            {
                return nullptr;
            }
            if (offset != nullptr) *offset = uint32_t(entryOffset);
            if (size != nullptr) *size = uint32_t(entrySize);
            return entryName;
        }
        // The next entry follows the terminator directly. In kind 2 the first entry's name starts
        // at 16 + 8 = 24; if its terminator is at 29, the next entry starts at 30.
        position = int(static_cast<const uint8_t *>(terminator) - header) + 1;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Archive images in memory

int64_t BigFileMemberOffset(const uint8_t *image, int imageSize, const char *name)
{
    uint32_t offset, size;
    // A null name finds the first member here, by index 0. The offset isn't compared with the
    // image size, so this also works on a header alone.
    if (BigFileFindEntry(image, imageSize, name, 0, &offset, &size) == nullptr)
    {
        return -1;
    }
    return offset;
}

// The member's data when it lies wholly inside the image.
static const uint8_t *MemberInImage(const uint8_t *image, int imageSize, uint32_t offset, uint32_t size,
                                    uint32_t *outSize)
{
    // Added in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the test.
    if (uint64_t(offset) + size > uint64_t(imageSize))
    {
        return nullptr;
    }
    if (outSize != nullptr)
    {
        *outSize = size;
    }
    return image + offset;
}

const uint8_t *BigFileMemberAddress(const uint8_t *image, int imageSize, const char *name, uint32_t *size)
{
    uint32_t offset, length;
    // The name is required here, as BigFileFindEntry would take a null one as a search by index.
    if (name == nullptr || BigFileFindEntry(image, imageSize, name, 0, &offset, &length) == nullptr)
    {
        return nullptr;
    }
    return MemberInImage(image, imageSize, offset, length, size);
}

const uint8_t *BigFileMemberAddressByIndex(const uint8_t *image, int imageSize, int index, uint32_t *size)
{
    uint32_t offset, length;
    if (BigFileFindEntry(image, imageSize, nullptr, index, &offset, &length) == nullptr)
    {
        return nullptr;
    }
    return MemberInImage(image, imageSize, offset, length, size);
}

bool BigFileMemberName(const uint8_t *image, int imageSize, int index, char *out, int outSize)
{
    const char *name = BigFileFindEntry(image, imageSize, nullptr, index, nullptr, nullptr);
    // The terminator needs room as well: a name of 12 characters takes an outSize of at least 13.
    if (name == nullptr || outSize <= 0 || int(std::strlen(name)) >= outSize)
    {
        return false;
    }
    std::strcpy(out, name);
    return true;
}

// Looks up a comma-separated list and stores one address per name, in order, with null for a name
// that isn't found. Spaces aren't skipped and count as part of a name.
bool BigFileMemberAddresses(const uint8_t *image, int imageSize, const char *names, const uint8_t **addresses,
                            int maxAddresses)
{
    int count = 0;
    bool all = true;
    const char *start = names;
    for (;;)
    {
        const char *end = std::strchr(start, ',');
        int length = end != nullptr ? int(end - start) : int(std::strlen(start));
        char name[128];
        // Too many names or one of 128 characters or more stops the work; addresses stored before
        // that stay written.
        if (count >= maxAddresses || length >= int(sizeof(name)))
        {
            return false;
        }
        std::memcpy(name, start, size_t(length));
        name[length] = '\0';
        addresses[count] = BigFileMemberAddress(image, imageSize, name, nullptr);
        all = all && addresses[count] != nullptr;
        ++count;
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
    return all;
}

// ---------------------------------------------------------------------------
// The "bf:" device

BigFileDevice::BigFileDevice(int archives, int members, Archive *archiveTable, Member *memberTable)
    : SysFileDevice("bf:")
{
    ArchiveCount = archives;
    MemberCount = members;
    Archives = archiveTable;
    Members = memberTable;
    FirstMounted = -1;
    OwnsMemory = false;
    // The tables arrive as raw memory. After clearing, NextMounted must become -1, because 0 is a
    // valid index and would link to the first archive.
    for (int i = 0; i < archives; ++i)
    {
        std::memset(static_cast<void *>(&Archives[i]), 0, sizeof(Archive));
        Archives[i].NextMounted = -1;
    }
    for (int i = 0; i < members; ++i)
    {
        std::memset(static_cast<void *>(&Members[i]), 0, sizeof(Member));
    }
}

// Rounds up to a multiple of 16: 17 becomes 32, and 32 stays 32.
static size_t AlignUp(size_t value)
{
    return (value + 15) & ~size_t(15);
}

// The size of the single block that CreateBigFileDevice divides into the device, its archives and
// its members. The two must add up the same parts, so change them together.
int BigFileDeviceMemorySize(int archives, int members)
{
    return int(AlignUp(sizeof(BigFileDevice)) + AlignUp(sizeof(BigFileDevice::Archive) * size_t(archives)) +
               AlignUp(sizeof(BigFileDevice::Member) * size_t(members)));
}

// Builds the device in the caller's memory, which must have the size given by
// BigFileDeviceMemorySize, or in a block allocated here when memory is null.
BigFileDevice *CreateBigFileDevice(int archives, int members, void *memory)
{
    if (archives <= 0 || members <= 0 || archives > 256 || members > 4096)
    {
        return nullptr;
    }
    bool owns = false;
    if (memory == nullptr)
    {
        memory = SysAllocMemory(BigFileDeviceMemorySize(archives, members), 16, "BigFileDevice", false);
        if (memory == nullptr)
        {
            return nullptr;
        }
        owns = true;
    }
    char *cursor = static_cast<char *>(memory);
    char *archiveTable = cursor + AlignUp(sizeof(BigFileDevice));
    char *memberTable = archiveTable + AlignUp(sizeof(BigFileDevice::Archive) * size_t(archives));
    BigFileDevice *device = new (memory) BigFileDevice(archives, members,
                                                       reinterpret_cast<BigFileDevice::Archive *>(archiveTable),
                                                       reinterpret_cast<BigFileDevice::Member *>(memberTable));
    // Set after construction, since the constructor resets it; Destroy uses it to decide whether
    // to free the block.
    device->OwnsMemory = owns;
    return device;
}

// Returns the archive's index for Unmount and GetHeader, or -1. The table is filled only after the
// last step that can fail, so a failed mount leaves the slot free.
int BigFileDevice::Mount(const char *archiveName, int flags)
{
    int index = -1;
    for (int i = 0; i < ArchiveCount; ++i)
    {
        if (!Archives[i].InUse)
        {
            index = i;
            break;
        }
    }
    // The name is copied into the slot later, so it must fit together with its terminator.
    if (index < 0 || archiveName == nullptr || std::strlen(archiveName) >= sizeof(Archives[0].Name))
    {
        return -1;
    }
    SysFile *file = SysOpen(archiveName, SYS_OPEN_READ, kPriority);
    if (file == nullptr)
    {
        return -1;
    }
    uint8_t first[kFirstRead];
    int64_t fileSize = SysGetSize(file, kPriority);
    int64_t got = SysRead(file, 0, first, kFirstRead, kPriority);
    int headerLength = BigFileHeaderLength(first, int(got));
    // The first 64 bytes are copied into the image: a header shorter than that
    // (or longer than the file) is refused rather than over-copied.
    if (got < kFirstRead || headerLength < kFirstRead || headerLength > fileSize)
    {
        SysClose(file, kPriority);
        return -1;
    }
    char allocationName[160];
    std::snprintf(allocationName, sizeof(allocationName), "BF Header (%s)", archiveName);
    // The header is held in memory while the archive is mounted, so opening a member needs no
    // reading of the directory.
    uint8_t *header = static_cast<uint8_t *>(SysAllocMemory(headerLength, 64, allocationName, (flags & 0x100) != 0));
    if (header == nullptr)
    {
        SysClose(file, kPriority);
        return -1;
    }
    std::memcpy(header, first, kFirstRead);
    int64_t rest = headerLength - kFirstRead;
    if (rest > 0 && SysRead(file, kFirstRead, header + kFirstRead, rest, kPriority) != rest)
    {
        SysFreeMemory(header);
        SysClose(file, kPriority);
        return -1;
    }
    // From here on the slot owns the open file and the header; Unmount gives both back.
    Archive &archive = Archives[index];
    archive.InUse = true;
    archive.File = file;
    archive.Header = header;
    std::strcpy(archive.Name, archiveName);
    archive.HeaderLength = headerLength;
    archive.FileSize = fileSize;
    archive.Position = headerLength;
    archive.NextMounted = -1;
    if (FirstMounted < 0)
    {
        FirstMounted = index;
    }
    else
    {
        // New archives go to the end of the list, so when two hold the same member, the one
        // mounted first serves it.
        int last = FirstMounted;
        while (Archives[last].NextMounted >= 0)
        {
            last = Archives[last].NextMounted;
        }
        Archives[last].NextMounted = index;
    }
    return index;
}

// Close an archive's members before this call: a member reaches the file through its archive's
// slot, and the slot is cleared here.
void BigFileDevice::Unmount(int index)
{
    if (index < 0 || index >= ArchiveCount || !Archives[index].InUse)
    {
        return;
    }
    Archive &archive = Archives[index];
    SysFreeMemory(archive.Header);
    SysClose(archive.File, kPriority);
    if (FirstMounted == index)
    {
        FirstMounted = archive.NextMounted;
    }
    else
    {
        // The list has links in one direction only, so the archive in front is searched for and
        // joined to the one behind. This has to come before the slot is cleared, which wipes the
        // link.
        for (int i = FirstMounted; i >= 0; i = Archives[i].NextMounted)
        {
            if (Archives[i].NextMounted == index)
            {
                Archives[i].NextMounted = archive.NextMounted;
                break;
            }
        }
    }
    std::memset(static_cast<void *>(&archive), 0, sizeof(archive));
    archive.NextMounted = -1;
}

const uint8_t *BigFileDevice::GetHeader(int index, int *length) const
{
    if (index < 0 || index >= ArchiveCount || !Archives[index].InUse)
    {
        return nullptr;
    }
    if (length != nullptr)
    {
        *length = Archives[index].HeaderLength;
    }
    // The header still belongs to the device and is freed when the archive is unmounted.
    return Archives[index].Header;
}

void BigFileDevice::Destroy()
{
    while (FirstMounted >= 0)
    {
        // Each call removes the head of the list and moves FirstMounted on, which ends the loop.
        Unmount(FirstMounted);
    }
    // Copied first, because the object's fields can't be used after its destructor has run.
    bool owns = OwnsMemory;
    this->~BigFileDevice();
    if (owns)
    {
        SysFreeMemory(this);
    }
}

// Takes "bf:name" or "bf:archive|name", the second searching just the archive mounted under that
// name. Returns a member slot as the handle, so 0 is a valid handle and -1 is the failure.
intptr_t BigFileDevice::Open(const char *name, int, SysFile **through)
{
    // Setting bit 32 turns an upper-case letter into its lower case, so "BF:" is accepted too.
    if ((name[0] | 32) == 'b' && (name[1] | 32) == 'f' && name[2] == ':')
    {
        name += 3;
    }
    if (*name == '/' || *name == '\\')
    {
        ++name;
    }
    const char *bar = std::strchr(name, '|');
    char archiveName[128];
    if (bar != nullptr)
    {
        if (bar - name >= int(sizeof(archiveName)))
        {
            return -1;
        }
        std::memcpy(archiveName, name, size_t(bar - name));
        archiveName[bar - name] = '\0';
        name = bar + 1;
    }
    for (int i = FirstMounted; i >= 0; i = Archives[i].NextMounted)
    {
        Archive &archive = Archives[i];
        // The archive's name must be exactly the one given to Mount, case included, while member
        // names match regardless of case.
        if (bar != nullptr && std::strcmp(archive.Name, archiveName) != 0)
        {
            continue;
        }
        uint32_t offset, size;
        if (BigFileFindEntry(archive.Header, archive.HeaderLength, name, 0, &offset, &size) == nullptr)
        {
            continue;
        }
        // The sum is taken in 64 bits. Such an entry fails the open at once, without trying the
        // archives mounted later.
        if (int64_t(offset) + int64_t(size) > archive.FileSize)
        {
            return -1;  // the directory points past the end of the archive
        }
        for (int m = 0; m < MemberCount; ++m)
        {
            Member &member = Members[m];
            if (member.InUse)
            {
                continue;
            }
            member.InUse = true;
            member.Archive = i;
            member.Start = offset;
            member.Size = size;
            member.Position = 0;
            // The archive's own file is given out here, on which the member begins at Start.
            if (through != nullptr)
            {
                *through = archive.File;
            }
            return intptr_t(m);
        }
        return -1;
    }
    return -1;
}

// Searches in the same order as Open but takes no slot and doesn't split off an archive name at
// '|'. The returned name is the slot's own copy, cleared by Unmount.
const char *BigFileDevice::ArchiveHolding(const char *name) const
{
    if ((name[0] | 32) == 'b' && (name[1] | 32) == 'f' && name[2] == ':') name += 3;
    if (*name == '/' || *name == '\\') ++name;
    uint32_t offset, size;
    for (int i = FirstMounted; i >= 0; i = Archives[i].NextMounted)
        if (BigFileFindEntry(Archives[i].Header, Archives[i].HeaderLength, name, 0, &offset, &size) != nullptr)
            return Archives[i].Name;
    return nullptr;
}

void BigFileDevice::Close(intptr_t handle)
{
    if (handle >= 0 && handle < MemberCount)
    {
        // Only the slot is released; the archive's file stays open for its other members.
        Members[handle].InUse = false;
    }
}

int64_t BigFileDevice::Read(intptr_t handle, void *destination, int64_t length)
{
    if (handle < 0 || handle >= MemberCount || !Members[handle].InUse)
    {
        return 0;
    }
    Member &member = Members[handle];
    Archive &archive = Archives[member.Archive];
    // Keeps the read inside the member, as the next one's data may follow directly: at position 90
    // of 100, a request for 50 is cut to 10.
    if (length > member.Size - member.Position)
    {
        length = member.Size - member.Position;
    }
    if (length <= 0)
    {
        return 0;
    }
    // The position is passed with each read, so several open members can share the archive's file
    // without disturbing each other.
    int64_t got = SysRead(archive.File, member.Start + member.Position, destination, length, kPriority);
    if (got < 0)
    {
        got = 0;
    }
    member.Position += got;
    archive.Position = member.Start + member.Position;
    return got;
}

int64_t BigFileDevice::Seek(intptr_t handle, int64_t position)
{
    if (handle < 0 || handle >= MemberCount || !Members[handle].InUse)
    {
        return 0;
    }
    Member &member = Members[handle];
    // The end itself is a valid position, where Read then returns 0. A position outside the member
    // changes nothing, and the caller sees this from the returned old position.
    if (position >= 0 && position <= member.Size)
    {
        member.Position = position;
        Archives[member.Archive].Position = member.Start + position;
    }
    return member.Position;
}

int64_t BigFileDevice::Size(intptr_t handle)
{
    return handle >= 0 && handle < MemberCount ? Members[handle].Size : 0;
}

int64_t BigFileDevice::Position(intptr_t handle)
{
    return handle >= 0 && handle < MemberCount ? Members[handle].Position : 0;
}
