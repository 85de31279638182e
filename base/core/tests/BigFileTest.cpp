/*
 * Checks the archive reader in two stages: first the functions that search a header in memory,
 * then a device that mounts archives from a test folder. BigFileWriter builds the images, so the
 * same three members can be tried in each header kind. The device tests reach members through
 * SysOpen with names such as "bf:member" or "bf:archive|member", which takes them through the
 * registered device and not straight to its methods. Damaged input is expected to give null, false
 * or -1.
 */
#include "base/core/BigFile.h"
#include "base/core/tests/CoreTestFolder.h"
#include "tools/BigFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

BigFileWriter ThreeMembers()
{
    // The order matters: tests use gamma as index 2 and as the last data in the image. The mixed
    // case and the backslash in the second name serve the name matching tests.
    BigFileWriter writer;
    writer.Add("alpha.txt", "AAAA", 4);
    writer.Add("Sub\\Beta.bin", "BBBBBB", 6);
    writer.Add("gamma", "G", 1);
    return writer;
}

TEST(BigFileHeaderTest, KindsLengthsAndCounts)
{
    const uint8_t kind1[] = {0xC0, 0xFB, 0x00, 0x20, 0x00, 0x02};
    EXPECT_EQ(BigFileKind(kind1, 6), 1);
    // The bytes 0x00 0x20 are 32, and 4 more for the bytes before the counted part give 36. The
    // next two bytes, 0x00 0x02, are the entry count.
    EXPECT_EQ(BigFileHeaderLength(kind1, 6), 36);
    EXPECT_EQ(BigFileEntryCount(kind1, 6), 2);
    const uint8_t shp[] = {0x53, 0x68, 0x70, 0x58};
    EXPECT_EQ(BigFileKind(shp, 4), 2);
    const uint8_t big5[] = {'B', 'I', 'G', '5'};
    EXPECT_EQ(BigFileKind(big5, 4), 3);
    const uint8_t other[] = {'R', 'I', 'F', 'F'};
    EXPECT_EQ(BigFileKind(other, 4), 0);
    EXPECT_EQ(BigFileHeaderLength(other, 4), 0);
    EXPECT_EQ(BigFileKind(big5, 3), 0);  // too short to tell
}

TEST(BigFileHeaderTest, EveryKindFindsItsMembers)
{
    struct Case
    {
        int Kind;
        char Digit;
    };
    // Only kind 3 has a digit, which sets its field widths; the others pass 0.
    const Case cases[] = {{1, 0}, {2, 0}, {3, '3'}, {3, '4'}, {3, '5'}};
    for (const Case &c : cases)
    {
        std::vector<uint8_t> image = ThreeMembers().Build(c.Kind, c.Digit);
        ASSERT_FALSE(image.empty());
        int size = int(image.size());
        EXPECT_EQ(BigFileKind(image.data(), size), c.Kind);
        EXPECT_EQ(BigFileEntryCount(image.data(), size), 3);
        uint32_t length = 0;
        // Stored as "Sub\Beta.bin", so this finds it only if letter case is ignored.
        const uint8_t *beta = BigFileMemberAddress(image.data(), size, "SUB\\beta.BIN", &length);
        ASSERT_NE(beta, nullptr) << c.Kind << c.Digit;
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(beta), length), "BBBBBB");
        EXPECT_EQ(BigFileMemberAddress(image.data(), size, "missing", nullptr), nullptr);
        char name[32];
        ASSERT_TRUE(BigFileMemberName(image.data(), size, 2, name, sizeof(name)));
        EXPECT_STREQ(name, "gamma");
        // With three members, index 3 is the first one out of range.
        EXPECT_FALSE(BigFileMemberName(image.data(), size, 3, name, sizeof(name)));
        const uint8_t *addresses[3];
        // Addresses come back in the order of the list, not of the archive: gamma is stored last
        // but fills slot 0.
        EXPECT_TRUE(BigFileMemberAddresses(image.data(), size, "gamma,alpha.txt", addresses, 3));
        EXPECT_EQ(addresses[0][0], 'G');
        EXPECT_EQ(addresses[1][0], 'A');
        EXPECT_FALSE(BigFileMemberAddresses(image.data(), size, "gamma,nope", addresses, 3));
    }
}

TEST(BigFileHeaderTest, FieldWidthsOfKindThree)
{
    // Digit 5: 5-byte offsets, 4-byte sizes; digit 3: 3 and 3.
    std::vector<uint8_t> five = ThreeMembers().Build(3, '5');
    // The first member's data begins exactly where the header ends.
    EXPECT_EQ(BigFileMemberOffset(five.data(), int(five.size()), "alpha.txt"),
              BigFileHeaderLength(five.data(), int(five.size())));
    // Entries start at byte 16. After 5 offset bytes the size takes bytes 21 to 24, most
    // significant first, so the 4 sits in byte 24.
    EXPECT_EQ(five[16 + 5 + 3], 4);  // size of alpha in the last byte of its 4-byte field
    EXPECT_EQ(five[16 + 9], 'a');    // the name follows the 9 bytes of fields
    std::vector<uint8_t> three = ThreeMembers().Build(3, '3');
    // Two fields of 3 bytes put the name at byte 16 + 6 = 22.
    EXPECT_EQ(three[16 + 6], 'a');
}

TEST(BigFileHeaderTest, TrailerGivesVersionAndEndsTheEntries)
{
    BigFileWriter writer = ThreeMembers();
    std::vector<uint8_t> image = writer.Build(2, 0, 'V', 231, 0xDEADBEEF, 0);
    int size = int(image.size());
    int version = 0;
    uint32_t value = 0;
    EXPECT_EQ(BigFileTrailer(image.data(), size, &version, &value), 8);
    EXPECT_EQ(version, 231);
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_EQ(BigFileVersion(image.data(), size), 231);
    // The last member is still found, so the trailer is not mistaken for an entry and does not
    // hide one.
    EXPECT_NE(BigFileMemberAddress(image.data(), size, "gamma", nullptr), nullptr);
    std::vector<uint8_t> plain = writer.Build(2);
    // Without a trailer the length is 0, and BigFileVersion reports 0 as well.
    EXPECT_EQ(BigFileTrailer(plain.data(), int(plain.size()), &version, &value), 0);
    EXPECT_EQ(BigFileVersion(plain.data(), int(plain.size())), 0);
}

TEST(BigFileHeaderTest, DamagedHeadersFindNothing)
{
    std::vector<uint8_t> image = ThreeMembers().Build(2);
    int headerLength = BigFileHeaderLength(image.data(), int(image.size()));
    // Held header cut before the last name's terminator: that entry is not read.
    const int cut = headerLength - 50;
    std::vector<uint8_t> clipped(image.begin(), image.begin() + cut);
    // The header still claims its full length, so the search has to stop at the size it is given.
    EXPECT_EQ(BigFileFindEntry(clipped.data(), cut, "gamma", 0, nullptr, nullptr), nullptr);
    // An unterminated name inside the header.
    std::vector<uint8_t> broken = image;
    // Each zero byte from the first entry to the header's end is replaced, those in the offset and
    // size fields included, so no name can end inside the header.
    for (int i = 16; i < headerLength; ++i)
    {
        if (broken[size_t(i)] == 0)
            broken[size_t(i)] = 'x';
    }
    EXPECT_EQ(BigFileFindEntry(broken.data(), int(broken.size()), "gamma", 0, nullptr, nullptr), nullptr);
    // A member that lies past the end of the image has no address.
    std::vector<uint8_t> shortImage(image.begin(), image.end() - 1);
    // gamma is one byte long and stored last, so dropping a single byte is enough to put it
    // outside the image.
    EXPECT_EQ(BigFileMemberAddress(shortImage.data(), int(shortImage.size()), "gamma", nullptr), nullptr);
}

struct BigFileDeviceTest : ::testing::Test
{
    CoreTestFolder Folder;
    BigFileDevice *Device = nullptr;
    int Index = -1;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create());
        // The first argument is the number of archives that can be mounted at once;
        // BadArchivesAreNotMounted fills all four.
        Device = CreateBigFileDevice(4, 8, nullptr);
        ASSERT_NE(Device, nullptr);
        Index = SysAddDevice(Device);
        // Index 0 belongs to the null device, so a device added here must get a higher one.
        ASSERT_GT(Index, 0);
    }
    void TearDown() override { Folder.Destroy(); }

    std::string ReadMember(const char *name)
    {
        SysFile *file = SysOpen(name, SYS_OPEN_READ, 100);
        if (file == nullptr)
        {
            // A text that no member contains, so a failed open differs from an empty member.
            return "<missing>";
        }
        std::string text(size_t(SysGetSize(file, 100)), '\0');
        int64_t got = SysRead(file, 0, text.data(), int64_t(text.size()), 100);
        SysClose(file, 100);
        // Cut to the count actually read, so a short read shows as a shorter text and not as
        // trailing zero bytes.
        text.resize(size_t(got));
        return text;
    }
};

TEST_F(BigFileDeviceTest, MountedArchivesAreSearchedInOrder)
{
    BigFileWriter first;
    // Both archives hold this name with different contents, so the text read tells which archive
    // answered.
    first.Add("shared.txt", "from-first", 10);
    first.Add("one.txt", "only-one", 8);
    BigFileWriter second;
    second.Add("shared.txt", "from-second", 11);
    ASSERT_TRUE(Folder.Write("first.big", first.Build(1)));
    ASSERT_TRUE(Folder.Write("second.big", second.Build(3, '4')));
    // Mount returns the record's index, and the lower index is searched first.
    EXPECT_EQ(Device->Mount("first.big", 0), 0);
    EXPECT_EQ(Device->Mount("second.big", 0), 1);

    EXPECT_EQ(ReadMember("bf:shared.txt"), "from-first");
    // A separator after the device prefix is dropped and letter case is ignored.
    EXPECT_EQ(ReadMember("bf:\\SHARED.TXT"), "from-first");
    // An archive name before the bar limits the search to that archive, so one.txt is not found
    // there although the first archive has it.
    EXPECT_EQ(ReadMember("bf:second.big|shared.txt"), "from-second");
    EXPECT_EQ(ReadMember("bf:second.big|one.txt"), "<missing>");
    EXPECT_EQ(ReadMember("bf:one.txt"), "only-one");
    EXPECT_EQ(ReadMember("bf:none.txt"), "<missing>");

    // Reads of a member stop at its end.
    SysFile *file = SysOpen("bf:one.txt", SYS_OPEN_READ, 100);
    ASSERT_NE(file, nullptr);
    char buffer[32] = {};
    // The member has 8 bytes; starting at 4 leaves 4 of the 32 asked for. The zeroed buffer ends
    // the string for the next check.
    EXPECT_EQ(SysRead(file, 4, buffer, 32, 100), 4);
    EXPECT_STREQ(buffer, "-one");
    SysClose(file, 100);

    // With the first archive gone, the same plain name falls through to the second.
    Device->Unmount(0);
    EXPECT_EQ(ReadMember("bf:shared.txt"), "from-second");
}

TEST_F(BigFileDeviceTest, EveryHeaderKindMounts)
{
    struct Case
    {
        int Kind;
        char Digit;
    };
    const Case cases[] = {{1, 0}, {2, 0}, {3, '3'}, {3, '4'}, {3, '5'}};
    for (const Case &c : cases)
    {
        std::string name = "kind" + std::to_string(c.Kind) + (c.Digit != 0 ? std::string(1, c.Digit) : "") + ".big";
        ASSERT_TRUE(Folder.Write(name, ThreeMembers().Build(c.Kind, c.Digit)));
        int index = Device->Mount(name.c_str(), 0);
        ASSERT_GE(index, 0) << name;
        // The slash matches the backslash of the stored name, so the device treats both separators
        // alike.
        EXPECT_EQ(ReadMember(("bf:" + name + "|sub/beta.bin").c_str()), "BBBBBB") << name;
        EXPECT_EQ(ReadMember(("bf:" + name + "|gamma").c_str()), "G") << name;
        // Five archives pass through a table of four, so each has to give its record back.
        Device->Unmount(index);
    }
}

TEST_F(BigFileDeviceTest, BadArchivesAreNotMounted)
{
    ASSERT_TRUE(Folder.Write("text.txt", std::vector<uint8_t>(100, 'x')));
    EXPECT_EQ(Device->Mount("text.txt", 0), -1);
    EXPECT_EQ(Device->Mount("absent.big", 0), -1);

    // A header that claims fewer bytes than the 64 the mount copies.
    BigFileWriter small;
    small.Add("a", "a", 1);
    std::vector<uint8_t> tiny = small.Build(1, 0, 0, 0, 0, 0);
    // Padding makes the file longer than 64 bytes, which leaves the short header as the reason for
    // the refusal.
    tiny.resize(200, 0);
    ASSERT_LT(BigFileHeaderLength(tiny.data(), int(tiny.size())), 64);
    ASSERT_TRUE(Folder.Write("tiny.big", tiny));
    EXPECT_EQ(Device->Mount("tiny.big", 0), -1);

    // A header longer than the archive itself.
    std::vector<uint8_t> image = ThreeMembers().Build(2, 0, 0, 0, 0, 4096);
    // The header was stretched to 4096 bytes, so the 1000 kept here end inside it.
    image.resize(1000);
    ASSERT_TRUE(Folder.Write("cut.big", image));
    EXPECT_EQ(Device->Mount("cut.big", 0), -1);

    // The record table is full after four mounts.
    ASSERT_TRUE(Folder.Write("ok.big", ThreeMembers().Build(2)));
    for (int i = 0; i < 4; ++i)
    {
        // One archive may be mounted repeatedly, taking a new record each time. The first index is
        // 0, which shows that the refused mounts above kept no record.
        EXPECT_EQ(Device->Mount("ok.big", 0), i);
    }
    EXPECT_EQ(Device->Mount("ok.big", 0), -1);
}

}  // namespace
