// A file replaced through its temporary twin: the blocks become the content in order, a private
// file is its owner's alone, a failed write keeps the old file and leaves no twin, a link at the
// twin's name is not written through, and folders made on the way are synced into their parents.
#include "platform/FileReplace.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Each test gets a new folder of its own, so files and twins left by one test cannot affect the
// next.
struct FileReplaceTest : ::testing::Test
{
    std::string Root;
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vxreplaceXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        // Passing an error code keeps a failed cleanup from throwing out of TearDown.
        std::filesystem::remove_all(Root, error);
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison.
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string &path, const std::string &text)
    {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the next call looks at it.
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(FileReplaceTest, TheBlocksReplaceTheFileInOrderAndAPrivateFileIsTheOwnersAlone)
{
    const std::string path = Root + "/file";
    Write(path, "old content");
    // The empty block in the middle is allowed and adds nothing: 4 + 0 + 5 bytes give "head-body".
    const PlatformWriteBlock blocks[3] = {{"head", 4}, {"", 0}, {"-body", 5}};
    for (uint32_t flags : {0u, (uint32_t)PLATFORM_REPLACE_EXACT, (uint32_t)(PLATFORM_REPLACE_EXACT | PLATFORM_REPLACE_PRIVATE)})
    {
        SCOPED_TRACE(flags);
        // Each round starts without the file, so the mode checked below comes from this
        // replacement and not from the one before.
        std::filesystem::remove(path);
        ASSERT_EQ(PlatformReplaceFile(path.c_str(), blocks, 3, flags), PLATFORM_REPLACE_OK);
        EXPECT_EQ(Read(path), "head-body");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Private means exactly 0600. Otherwise one read bit for group or others is enough: 0644 &
        // 0044 is 0044, and 0640 passes too with 0040.
        if (flags & PLATFORM_REPLACE_PRIVATE)
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        else
            EXPECT_NE(info.st_mode & 0044, 0u) << "an ordinary file";
    }
}

TEST_F(FileReplaceTest, AFailedReplacementKeepsTheOldFileAndLeavesNoTwin)
{
    const std::string path = Root + "/file";
    Write(path, "old content");
    // A block of a negative size fails the write.
    const PlatformWriteBlock bad[1] = {{"x", -5}};
    EXPECT_EQ(PlatformReplaceFile(path.c_str(), bad, 1, PLATFORM_REPLACE_EXACT), PLATFORM_REPLACE_WRITE_FAILED);
    EXPECT_EQ(Read(path), "old content");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A folder where the twin would go: it cannot be made.
    std::filesystem::create_directory(path + ".tmp");
    // The inner folder keeps the twin's folder from being empty, so simply removing that name
    // fails as well.
    std::filesystem::create_directory(path + ".tmp/keep");
    const PlatformWriteBlock good[1] = {{"new", 3}};
    EXPECT_EQ(PlatformReplaceFile(path.c_str(), good, 1, PLATFORM_REPLACE_EXACT), PLATFORM_REPLACE_CANNOT_CREATE);
    EXPECT_EQ(Read(path), "old content");
    // Frees the twin's name again for the two-step replacement below.
    std::filesystem::remove_all(path + ".tmp");
    // Written but not committed, as a stop between the halves would leave it.
    ASSERT_EQ(PlatformWriteReplacement(path.c_str(), good, 1, 0), PLATFORM_REPLACE_OK);
    // Between the two halves the old file is still complete and the new content exists only in the
    // twin. The commit is what moves it into place.
    EXPECT_EQ(Read(path), "old content");
    EXPECT_EQ(Read(path + ".tmp"), "new");
    ASSERT_EQ(PlatformCommitReplacement(path.c_str(), 0), PLATFORM_REPLACE_OK);
    EXPECT_EQ(Read(path), "new");
}

TEST_F(FileReplaceTest, ALinkAtTheTwinsNameIsNotWrittenThrough)
{
    const std::string path = Root + "/file";
    Write(Root + "/elsewhere", "keep");
    // A plain open for writing would follow this link and overwrite "elsewhere".
    std::filesystem::create_symlink(Root + "/elsewhere", path + ".tmp");
    const PlatformWriteBlock block[1] = {{"new", 3}};
    ASSERT_EQ(PlatformReplaceFile(path.c_str(), block, 1, PLATFORM_REPLACE_EXACT), PLATFORM_REPLACE_OK);
    EXPECT_EQ(Read(Root + "/elsewhere"), "keep");
    EXPECT_EQ(Read(path), "new");
    // Moving the link itself into place would still let path read as "new", so the content check
    // alone is not enough; path must not be a link.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
}

// The listener captures nothing, so it records its steps in this shared vector. Clear it before
// each part whose steps are compared.
std::vector<std::pair<int, std::string>> sSteps;

TEST_F(FileReplaceTest, EachFolderMadeIsSyncedIntoItsParent)
{
    sSteps.clear();
    PlatformSetDurableListener([](PlatformDurableStep step, const char *path) {
        // A std::string must not be built from a null pointer, so a step without a path is
        // recorded as "".
        sSteps.emplace_back((int)step, path != nullptr ? path : "");
    });
    const std::string deep = Root + "/a/b";
    ASSERT_TRUE(PlatformMakeFoldersDurably(deep.c_str(), PLATFORM_REPLACE_EXACT));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // Only Root exists beforehand. Making "a" changes Root and making "b" changes "a", so those
    // two parents are synced, outermost first. Comparing the whole vector also rules out extra
    // steps.
    const std::vector<std::pair<int, std::string>> expected = {{PLATFORM_DURABLE_FOLDER_SYNC, Root},
                                                               {PLATFORM_DURABLE_FOLDER_SYNC, Root + "/a"}};
    EXPECT_EQ(sSteps, expected);
    sSteps.clear();
    ASSERT_TRUE(PlatformMakeFoldersDurably(deep.c_str(), PLATFORM_REPLACE_EXACT));
    EXPECT_TRUE(sSteps.empty()) << "nothing made, nothing synced";
    Write(Root + "/plain", "x");
    // A plain file stands where a parent folder is needed, so nothing can be made below it.
    EXPECT_FALSE(PlatformMakeFoldersDurably((Root + "/plain/sub").c_str(), PLATFORM_REPLACE_EXACT));
    // Taken out again so that later tests do not add to sSteps.
    PlatformSetDurableListener(nullptr);
}

} // namespace
