/*
 * Runs saves, loads, deletes and listings against real files under a temporary folder and checks
 * both the bytes on disk and what the client is told. A test starts an operation with a Storage
 * call, which only reports whether the request was accepted; Run then steps the device and answers
 * its prompts until it is idle. Results arrive through the client's callbacks, whose counters add
 * up over a test, so an expected count includes the earlier operations. The last two tests need no
 * device and check name patterns, checksums, dates and message texts.
 */
#include "base/core/StorageDevice.h"
#include "base/core/tests/CoreTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Makes one 16-bit unit from each byte, without decoding UTF-8. The cast through uint8_t keeps a
// byte such as 0xC4 at 0x00C4 where a signed char would extend it to 0xFFC4.
std::u16string U(const char *text)
{
    std::u16string out;
    for (; *text != '\0'; ++text)
    {
        out.push_back(char16_t(uint8_t(*text)));
    }
    return out;
}

// The result points into the string itself, so a temporary passed here lasts only to the end of
// the full expression that contains the call.
const uint16_t *W(const std::u16string &text)
{
    return reinterpret_cast<const uint16_t *>(text.c_str());
}

struct RecordingClient : StorageClient
{
    int Saved = 0, Loaded = 0, Deleted = 0, ListsDone = 0, Failures = 0;
    // Only OperationFailed writes these, so after a success they still hold the previous failure;
    // -1 means none has been reported.
    int LastStatus = -1, LastError = -1;
    std::vector<std::string> Listed;
    std::vector<uint8_t> GivenA, GivenB;
    bool AcceptRaw = true;

    // Hands out vectors owned by the client, sized as asked. They have to stay untouched until the
    // load is over, since the blocks are read straight into them.
    int RequestLoadBuffers(int sizeA, int sizeB, void **blockA, void **blockB) override
    {
        GivenA.assign(size_t(sizeA), 0);
        GivenB.assign(size_t(sizeB), 0);
        *blockA = GivenA.data();
        *blockB = GivenB.data();
        return 1;
    }
    bool ValidateRawLoad(const void *, int) override { return AcceptRaw; }
    void SaveDone() override { ++Saved; }
    void LoadDone(const char *) override { ++Loaded; }
    void DeleteDone() override { ++Deleted; }
    void ListEntry(const char *name, const StorageFileInfo &) override { Listed.push_back(name); }
    void ListDone() override { ++ListsDone; }
    void OperationFailed(int status, int error) override
    {
        ++Failures;
        LastStatus = status;
        LastError = error;
    }
};

struct StorageTest : ::testing::Test
{
    CoreTestFolder Folder;
    RecordingClient Client;
    StorageDevice *Device = nullptr;
    std::string Root;

    // The order matters: the folder brings up the file system, the root must lie inside that
    // folder, and the device is opened on the root set before it.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create());
        Root = Folder.Root + "/saves";
        ASSERT_TRUE(StorageSetRoot(Root.c_str()));
        Device = StorageDevice::Open(&Client, nullptr, nullptr);
        ASSERT_NE(Device, nullptr);
    }
    // The device is closed while the file system is still running, and before its folder is
    // removed.
    void TearDown() override
    {
        StorageDevice::Close(Device);
        Folder.Destroy();
    }

    // Steps the device until it is idle, giving this answer to every prompt.
    void Run(int answer)
    {
        // The limit of 20 steps turns an operation that never finishes into a failed test instead
        // of a hang.
        for (int i = 0; i < 20 && Device->Operation != STORAGE_OP_NONE; ++i)
        {
            Device->Service();
            if (Device->OwnMessages.Showing)
            {
                // The tests use 1 for yes and 2 for no.
                StorageAnswer(answer);
            }
        }
        ASSERT_EQ(Device->Operation, STORAGE_OP_NONE);
    }

    // Runs the operation to its end before returning, so blocks passed as temporaries stay alive
    // for the whole save.
    void Save(const char *name, const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int answer = 1)
    {
        ASSERT_TRUE(StorageSave(W(U(name)), a.data(), b.data(), int(a.size()), int(b.size()), 0));
        Run(answer);
    }

    std::vector<uint8_t> FileBytes(const std::string &relative) { return Folder.Read("saves/" + relative); }
};

// Gives a repeatable pattern that differs by seed: seed 1 yields 1, 4, 7 and so on, wrapping to 0
// at index 85.
std::vector<uint8_t> Block(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        bytes[i] = uint8_t(seed + i * 3);
    }
    return bytes;
}

TEST_F(StorageTest, SaveWritesHeaderAndBlocks)
{
    Save("Profile", Block(100, 1), {});
    EXPECT_EQ(Client.Saved, 1);
    std::vector<uint8_t> file = FileBytes("Profile/Profile");
    // A 28-byte header and 100 bytes of block A; the empty block B adds nothing.
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "20CM");
    StorageHeader header;
    // Copied out because the bytes of a vector are not a StorageHeader object that could be read
    // in place.
    std::memcpy(&header, file.data(), sizeof(header));
    EXPECT_EQ(header.TotalSize, 128u);
    EXPECT_EQ(header.SizeA, 100u);
    EXPECT_EQ(header.SizeB, 0u);
    EXPECT_EQ(header.ChecksumA, StorageChecksum(file.data() + 28, 100));
    // The header's checksum covers its first 24 bytes and leaves out the last four.
    EXPECT_EQ(header.ChecksumHeader, StorageChecksum(file.data(), 24));
    EXPECT_FALSE(Folder.Exists("saves/Profile/Profile.tmp"));
}

TEST_F(StorageTest, LoadChecksHeaderBlocksAndBufferSizes)
{
    std::vector<uint8_t> a = Block(100, 1), b = Block(40, 9);
    Save("Slot", a, b);
    std::vector<uint8_t> inA(100), inB(40);
    ASSERT_TRUE(StorageLoad(W(U("Slot")), inA.data(), 100, inB.data(), 40, 0, 0));
    Run(1);
    EXPECT_EQ(Client.Loaded, 1);
    EXPECT_EQ(inA, a);
    EXPECT_EQ(inB, b);

    // Buffers from the client when the caller gives none.
    ASSERT_TRUE(StorageLoad(W(U("Slot")), nullptr, 0, nullptr, 0, 0, 0));
    Run(1);
    // The client's vector was sized from the stored header, as the caller gave no sizes.
    EXPECT_EQ(Client.GivenB, b);

    // A stored size larger than the caller's buffer is refused, not overrun.
    std::vector<uint8_t> small(51, 0xEE);
    // The vector has 51 bytes but 50 are declared, so the last one is a guard that shows a write
    // past the stated size. The stored block A needs 100.
    ASSERT_TRUE(StorageLoad(W(U("Slot")), small.data(), 50, inB.data(), 40, 0, 0));
    Run(1);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_DAMAGED);
    EXPECT_EQ(small[50], 0xEE);

    // One changed byte of block B: error 8 after block A was read.
    std::vector<uint8_t> file = FileBytes("Slot/Slot");
    // Offset 133 is the sixth byte of block B, after 28 header bytes and 100 of block A. The same
    // XOR further down restores it.
    file[28 + 100 + 5] ^= 1;
    ASSERT_TRUE(Folder.Write("saves/Slot/Slot", file));
    // Cleared so that the comparison below proves block A was read by this load and not left over
    // from the first one.
    std::fill(inA.begin(), inA.end(), 0);
    Client.Failures = 0;
    ASSERT_TRUE(StorageLoad(W(U("Slot")), inA.data(), 100, inB.data(), 40, 0, 0));
    Run(1);
    EXPECT_EQ(Client.Failures, 1);
    EXPECT_EQ(Client.LastStatus, STORAGE_RESULT_FAILED);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_DAMAGED);
    // A failed load can still have changed the caller's buffers: block A is filled before the
    // damage in block B is found.
    EXPECT_EQ(inA, a);

    // A file longer than its header says.
    file[28 + 100 + 5] ^= 1;
    // The file is now 169 bytes, while its header still states 28 + 100 + 40 = 168.
    file.push_back(0);
    ASSERT_TRUE(Folder.Write("saves/Slot/Slot", file));
    ASSERT_TRUE(StorageLoad(W(U("Slot")), inA.data(), 100, inB.data(), 40, 0, 0));
    Run(1);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_DAMAGED);

    ASSERT_TRUE(StorageLoad(W(U("Missing")), inA.data(), 100, inB.data(), 40, 0, 0));
    Run(1);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_NOT_FOUND);
}

TEST_F(StorageTest, OverwriteNeedsYesAndAFailedWriteKeepsTheOldSave)
{
    std::vector<uint8_t> first = Block(64, 1), second = Block(64, 2);
    Save("Keep", first, {});
    // The exact file bytes are kept, so the later comparisons cover the header as well as the
    // data.
    std::vector<uint8_t> stored = FileBytes("Keep/Keep");

    Save("Keep", second, {}, 2);  // "no" to the overwrite question
    EXPECT_EQ(Client.LastStatus, STORAGE_RESULT_CANCELLED);
    EXPECT_EQ(FileBytes("Keep/Keep"), stored);

    // The temporary file cannot be made: the write fails, the old save stays.
    std::filesystem::create_directory(Root + "/Keep/Keep.tmp");
    Save("Keep", second, {}, 1);
    EXPECT_EQ(Client.LastStatus, STORAGE_RESULT_FAILED);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_IO);
    EXPECT_EQ(FileBytes("Keep/Keep"), stored);
    // With the obstacle gone, the same save can succeed.
    std::filesystem::remove(Root + "/Keep/Keep.tmp");

    Save("Keep", second, {}, 1);
    // The first and the last save count; the cancelled and the failed one do not.
    EXPECT_EQ(Client.Saved, 2);
    std::vector<uint8_t> in(64);
    ASSERT_TRUE(StorageLoad(W(U("Keep")), in.data(), 64, nullptr, 0, 0, 0));
    Run(1);
    EXPECT_EQ(in, second);
}

TEST_F(StorageTest, NamesNeverLeaveTheSaveFolder)
{
    std::vector<uint8_t> a = Block(8, 1);
    // These names are refused by the call itself, before any operation starts, so no Run follows.
    // The last one has 32 characters and is refused for its length.
    for (const char *bad : {"", ".", "..", "../up", "a/b", "a\\b", "C:x", "abcdefghijklmnopqrstuvwxyz012345"})
    {
        EXPECT_FALSE(StorageSave(W(U(bad)), a.data(), nullptr, 8, 0, 0)) << bad;
        EXPECT_FALSE(StorageDelete(W(U(bad)), 0)) << bad;
        EXPECT_FALSE(StorageLoad(W(U(bad)), nullptr, 0, nullptr, 0, 0, 0)) << bad;
    }
    // With the split flag a slash divides the name, and both halves must be acceptable: the first
    // name fails on its left part, the second on its right.
    EXPECT_FALSE(StorageLoad(W(U("../x")), nullptr, 0, nullptr, 0, 0, STORAGE_LOAD_SPLIT_NAME));
    EXPECT_FALSE(StorageLoad(W(U("a/..")), nullptr, 0, nullptr, 0, 0, STORAGE_LOAD_SPLIT_NAME));
    // A bare backslash counts as a separator, but one that begins an escape of the form \x0101 is
    // accepted, since encoded names contain it.
    EXPECT_FALSE(StorageIsSafeName("a\\b"));
    EXPECT_TRUE(StorageIsSafeName("a\\x0101"));

    // A character above 255 is written as "\x%04x" and reads back unchanged.
    std::u16string wide = U("Car");
    // Added by hand because U cannot produce a unit above 255.
    wide.push_back(char16_t(0x0101));
    ASSERT_TRUE(StorageSave(W(wide), a.data(), nullptr, 8, 0, 0));
    Run(1);
    EXPECT_TRUE(Folder.Exists("saves/Car\\x0101/Car\\x0101"));
    uint16_t decoded[32];
    ASSERT_TRUE(StorageDecodeName("Car\\x0101", decoded, 32));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t *>(decoded)), wide);
    std::vector<uint8_t> in(8);
    ASSERT_TRUE(StorageLoad(W(wide), in.data(), 8, nullptr, 0, 0, 0));
    Run(1);
    EXPECT_EQ(in, a);
    // These two bytes are the UTF-8 form of the same character, but U turns them into the units
    // 0xC4 and 0x81, which make a different name.
    ASSERT_TRUE(StorageLoad(W(U("Car\xc4\x81")), in.data(), 8, nullptr, 0, 0, 0));  // other names stay apart
    Run(1);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_NOT_FOUND);
}

TEST_F(StorageTest, DeleteRemovesOnlyThatSave)
{
    Save("alpha", Block(8, 1), {});
    // Shares its first five letters with the save to be deleted, so a removal that matched by
    // leading part would show.
    Save("alphabet", Block(8, 2), {});
    ASSERT_TRUE(Folder.Write("outside.txt", {1, 2, 3}));

    ASSERT_TRUE(StorageDelete(W(U("alpha")), 0));
    // Answering no has to leave the save in place.
    Run(2);
    EXPECT_EQ(Client.LastStatus, STORAGE_RESULT_CANCELLED);
    EXPECT_TRUE(Folder.Exists("saves/alpha/alpha"));

    ASSERT_TRUE(StorageDelete(W(U("alpha")), 0));
    Run(1);
    EXPECT_EQ(Client.Deleted, 1);
    EXPECT_FALSE(Folder.Exists("saves/alpha"));
    EXPECT_TRUE(Folder.Exists("saves/alphabet/alphabet"));
    EXPECT_TRUE(Folder.Exists("outside.txt"));

    ASSERT_TRUE(StorageDelete(W(U("alpha")), 0));
    Run(1);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_NOT_FOUND);
}

TEST_F(StorageTest, LinksOutOfTheSaveRootAreNeverFollowed)
{
    // Someone else's folder with files of the same names as a save's.
    std::filesystem::create_directories(Folder.Root + "/elsewhere");
    // Named so that the path linked/linked under the root would reach this file if the link were
    // followed.
    ASSERT_TRUE(Folder.Write("elsewhere/linked", Block(8, 7)));
    ASSERT_TRUE(Folder.Write("elsewhere/other.txt", {1, 2, 3}));
    Save("real", Block(8, 1), {});
    std::filesystem::create_directory_symlink(Folder.Root + "/elsewhere", Root + "/linked");
    // A link inside a real save folder, pointing out of the root.
    std::filesystem::create_symlink(Folder.Root + "/elsewhere/other.txt", Root + "/real/extra");
    std::filesystem::create_directory_symlink(Folder.Root + "/elsewhere", Root + "/real/sub");

    // Reading and writing through the linked folder is refused; the list skips it.
    std::vector<uint8_t> in(8);
    ASSERT_TRUE(StorageLoad(W(U("linked")), in.data(), 8, nullptr, 0, 0, 0));
    Run(1);
    // The link is reported as an I/O error, not as a missing save, although both stop the load.
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_IO);
    ASSERT_TRUE(StorageSave(W(U("linked")), Block(8, 3).data(), nullptr, 8, 0, 0));
    Run(1);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_IO);
    EXPECT_EQ(Folder.Read("elsewhere/linked"), Block(8, 7));
    ASSERT_TRUE(StorageListSaves(nullptr, 0));
    Run(1);
    EXPECT_EQ(Client.Listed, (std::vector<std::string>{"real"}));

    // Deleting removes the links themselves and leaves what they point to.
    ASSERT_TRUE(StorageDelete(W(U("linked")), 0));
    Run(1);
    EXPECT_EQ(Client.Deleted, 1);
    // symlink_status looks at the link itself rather than its target, so this shows that the link
    // is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Root + "/linked")));
    ASSERT_TRUE(StorageDelete(W(U("real")), 0));
    Run(1);
    EXPECT_EQ(Client.Deleted, 2);
    EXPECT_FALSE(Folder.Exists("saves/real"));
    EXPECT_EQ(Folder.Read("elsewhere/linked"), Block(8, 7));
    EXPECT_EQ(Folder.Read("elsewhere/other.txt"), (std::vector<uint8_t>{1, 2, 3}));

    // A link left where the temporary file goes is replaced, not written through.
    std::filesystem::create_directories(Root + "/slot");
    std::filesystem::create_symlink(Folder.Root + "/elsewhere/other.txt", Root + "/slot/slot.tmp");
    Save("slot", Block(8, 5), {});
    // Counts "real" and "slot"; the refused save through the link is not among them.
    EXPECT_EQ(Client.Saved, 2);
    EXPECT_EQ(Folder.Read("elsewhere/other.txt"), (std::vector<uint8_t>{1, 2, 3}));
    // A 28-byte header and 8 bytes of data, so the save went into a regular file of its own.
    EXPECT_EQ(FileBytes("slot/slot").size(), 36u);
}

// Global because the listener is a plain function without a user pointer to carry a destination.
std::vector<std::pair<int, std::string>> gDurableSteps;

void RecordDurableStep(PlatformDurableStep step, const char *path)
{
    gDurableSteps.emplace_back(int(step), path != nullptr ? path : "");
}

TEST_F(StorageTest, SaveIsSyncedBeforeItsRenameAndItsFolderAfter)
{
    gDurableSteps.clear();
    PlatformSetDurableListener(RecordDurableStep);
    Save("Durable", Block(40, 2), {});
    // Removed straight after the save so that later file work is not recorded.
    PlatformSetDurableListener(nullptr);
    EXPECT_EQ(Client.Saved, 1);
    // The new folder is synced too, in the root's entries.
    const std::vector<std::pair<int, std::string>> expected = {
        {PLATFORM_DURABLE_FILE_SYNC, ""},
        {PLATFORM_DURABLE_RENAME, Root + "/Durable/Durable"},
        {PLATFORM_DURABLE_FOLDER_SYNC, Root + "/Durable"},
        {PLATFORM_DURABLE_FOLDER_SYNC, Root},
    };
    // The order is the point: syncing the data before the rename keeps a crash from leaving the
    // final name on incomplete contents, and syncing the folders afterwards makes the new entries
    // last.
    EXPECT_EQ(gDurableSteps, expected);

    // Saving over it: the folder exists already, so only it is synced.
    gDurableSteps.clear();
    PlatformSetDurableListener(RecordDurableStep);
    Save("Durable", Block(40, 3), {});
    PlatformSetDurableListener(nullptr);
    // Checked with ASSERT because the next line indexes the third step.
    ASSERT_EQ(gDurableSteps.size(), 3u);
    EXPECT_EQ(gDurableSteps[2], std::make_pair(int(PLATFORM_DURABLE_FOLDER_SYNC), Root + "/Durable"));
}

TEST_F(StorageTest, RootTakesAnyHostPath)
{
    std::string longRoot = Folder.Root;
    // Each round adds 101 characters, so eleven rounds pass the 1100 wanted, while every added
    // folder name stays at a length file systems accept.
    while (longRoot.size() < Folder.Root.size() + 1100)
        longRoot += "/" + std::string(100, 'r');
    ASSERT_TRUE(StorageSetRoot(longRoot.c_str()));
    // The device is reopened to take up the new root, and the member is replaced so that TearDown
    // closes the new one.
    StorageDevice::Close(Device);
    Device = StorageDevice::Open(&Client, nullptr, nullptr);
    ASSERT_NE(Device, nullptr);
    EXPECT_EQ(std::string(Device->Root), longRoot);
    Save("Deep", Block(8, 1), {});
    EXPECT_EQ(Client.Saved, 1);
    std::vector<uint8_t> in(8);
    ASSERT_TRUE(StorageLoad(W(U("Deep")), in.data(), 8, nullptr, 0, 0, 0));
    Run(1);
    EXPECT_EQ(Client.Loaded, 1);
    EXPECT_EQ(in, Block(8, 1));
    // The slash and PLATFORM_MAX_PATH further characters exceed the limit, so the root is refused.
    EXPECT_FALSE(StorageSetRoot(("/" + std::string(PLATFORM_MAX_PATH, 'x')).c_str()));
}

TEST_F(StorageTest, ListFindsFoldersHoldingSaves)
{
    Save("one", Block(8, 1), {});
    Save("two", Block(8, 2), {});
    std::filesystem::create_directories(Root + "/empty");
    ASSERT_TRUE(StorageListSaves(nullptr, 0));
    Run(1);
    // A folder is read in no fixed order, so the names are sorted before comparing.
    std::sort(Client.Listed.begin(), Client.Listed.end());
    EXPECT_EQ(Client.Listed, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Client.ListsDone, 1);

    // ListEntry appends, so the names from the previous listing have to go first.
    Client.Listed.clear();
    ASSERT_TRUE(StorageListSaves("t*", 0));
    Run(1);
    EXPECT_EQ(Client.Listed, (std::vector<std::string>{"two"}));
    // A pattern that matches nothing ends as a failure, not as an empty list.
    ASSERT_TRUE(StorageListSaves("zz*", 0));
    Run(1);
    EXPECT_EQ(Client.LastError, STORAGE_ERROR_NOT_FOUND);
}

TEST(StorageTextTest, MatchNamePatterns)
{
    struct Case
    {
        const char *Name;
        const char *Pattern;
        bool Match;
    };
    // Letter case is ignored and the whole name must match, so '#' takes one digit and "abcd55"
    // fails. '^' wants exactly one side to match: "ab" fits both a* and *b and fails, "ac" fits
    // one and passes. For '~' the rows show false when neither side matches and true when just the
    // right one does.
    const Case cases[] = {
        {"abcd5", "ABCD#", true},   {"abcdx", "ABCD#", false}, {"abcd55", "ABCD#", false},
        {"bob", "a*|b*", true},     {"alf", "a*|b*", true},    {"carl", "a*|b*", false},
        {"ab", "a*&*b", true},      {"ac", "a*&*b", false},    {"ab", "a*^*b", false},
        {"ac", "a*^*b", true},      {"x1y", "x?y", true},      {"xy", "x?y", false},
        {"anything", "*", true},    {"b", "a|b&c", false},     {"c", "a|b&c", false},
        {"abc", "a~z*", false},     {"z9", "a~z*", true},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(StorageMatchName(c.Name, c.Pattern), c.Match) << c.Name << " " << c.Pattern;
    }
}

TEST(StorageTextTest, ChecksumTimesAndMessages)
{
    const uint8_t four[] = {1, 2, 3, 4, 5};
    // Three bytes do not fill a 32-bit word and give 0; four are taken with the first byte
    // highest.
    EXPECT_EQ(StorageChecksum(four, 3), 0u);
    EXPECT_EQ(StorageChecksum(four, 4), 0x01020304u);
    EXPECT_NE(StorageChecksum(four, 5), StorageChecksum(four, 4));

    EXPECT_EQ(StorageTimeFromDate({2000, 1, 1, 0, 0, 0}), 0u);
    // Times are seconds from the start of 2000: 3600 + 120 + 3 = 3723.
    EXPECT_EQ(StorageTimeFromDate({2000, 1, 1, 1, 2, 3}), 3723u);
    EXPECT_EQ(StorageTimeFromDate({2001, 1, 1, 0, 0, 0}), 366u * 86400u);
    // Four years with one leap day make 1461 days, and January and February 2004 add 31 + 29,
    // giving 1521.
    EXPECT_EQ(StorageTimeFromDate({2004, 3, 1, 0, 0, 0}), 1521u * 86400u);
    EXPECT_EQ(StorageTimeFromDate({2005, 1, 1, 0, 0, 0}), 1827u * 86400u);

    // The texts are static because the lookup returns bare pointers that are used after it has
    // returned.
    StorageSetStringLookup([](int id) -> const uint16_t * {
        static const std::u16string text = u"Save \"%1\" failed: %2%3";
        static const std::u16string ok = u"OK";
        return reinterpret_cast<const uint16_t *>(id == 9 ? text.c_str() : ok.c_str());
    });
    std::u16string name = u"Car";
    // Each letter of "sdp" types one argument: the string fills %1, the number %2, and the null
    // for %3 adds nothing. The quotes around %1 do not appear in the result.
    const uint16_t *message = StorageFormatMessage(9, "sdp", name.c_str(), 7, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(message)), u"Save Car failed: 7");
    StorageSetStringLookup(nullptr);
    // Without a lookup the result is an empty string, not a null pointer, so it can be indexed.
    EXPECT_EQ(StorageFormatMessage(9, "")[0], 0);
}

}  // namespace
