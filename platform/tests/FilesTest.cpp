/*
 * Runs the path, file, wildcard, listing and settings calls against real files in a new folder
 * under /tmp for each fixture test. SetUp points the two XDG variables into that folder before any
 * call is made, so the settings file and the user data folder land there and not in the home of
 * whoever runs the tests. The wildcard table touches no files and does without the fixture. Within
 * a test the order matters: later checks build on files and settings left by earlier ones, and the
 * settings test changes the file behind the store's back to see whether it notices.
 */
#include "platform/Files.h"
#include "platform/Settings.h"
#include "platform/tests/UnprivilegedScope.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

// The XDG variables belong to the whole process and are not restored afterwards; each test of this
// fixture sets them anew for its own folder.
struct FilesTest : ::testing::Test
{
    std::string Root;
    void SetUp() override
    {
        char pattern[] = "/tmp/vxfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        // The last argument, 1, replaces a value that is already set. Without it, the user's own
        // configuration folder would be used.
        setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(Root, error);
    }
};

TEST_F(FilesTest, PathsResolveAcrossSeparatorsAndLetterCase)
{
    std::filesystem::create_directories(Root + "/Global/Sub");
    FILE *file = std::fopen((Root + "/Global/Sub/GlobalA.bun").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("data", file);
    std::fclose(file);

    char out[512];
    // Two translations at once: backslashes become slashes, and each component takes the spelling
    // found on disk.
    ASSERT_TRUE(PlatformResolvePath((Root + "\\GLOBAL\\sub\\globala.BUN").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), Root + "/Global/Sub/GlobalA.bun");
    // A missing last component keeps its spelling under the resolved folders.
    ASSERT_TRUE(PlatformResolvePath((Root + "/global/NEW.bin").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), Root + "/Global/NEW.bin");
    // Four bytes cannot hold even the root folder's path, so the call must fail and not return a
    // shortened one.
    EXPECT_FALSE(PlatformResolvePath((Root + "/x").c_str(), out, 4));

    int handle = PlatformFileOpen((Root + "\\global\\SUB\\GLOBALA.BUN").c_str(), false, PLATFORM_FILE_OPEN_EXISTING);
    // Zero is a valid handle; only negative values mean failure.
    ASSERT_GE(handle, 0);
    EXPECT_EQ(PlatformFileSize(handle), 4);
    PlatformFileClose(handle);
    // Exact calls take the name as written.
    EXPECT_LT(PlatformFileOpenExact((Root + "/global/sub/globala.bun").c_str(), false, PLATFORM_FILE_OPEN_EXISTING), 0);
    // The name holds a real backslash followed by "x0101". The exact call must keep it as part of
    // the file name and not treat it as a separator.
    int odd = PlatformFileOpenExact((Root + "/a\\x0101").c_str(), true, PLATFORM_FILE_CREATE_ALWAYS);
    ASSERT_GE(odd, 0);
    PlatformFileClose(odd);
    EXPECT_TRUE(std::filesystem::exists(Root + "/a\\x0101"));
}

TEST(FilesWildcardTest, MatchTable)
{
    struct Case
    {
        const char *Name;
        const char *Pattern;
        int Flags;
        bool Match;
    };
    // In "abcabd" against "*abd" the star first takes nothing, "ab" fits and "c" fails against
    // "d"; the star then grows to "abc" and the rest fits. With the digit flag, "save*#" matches
    // "SAVE12" with the star taking "1" and "#" taking "2". The last row has many stars and no "c"
    // in the name, so a matcher that tried every way to divide the name would take far too long.
    const Case cases[] = {
        {"Save01.BIN", "save??.bin", 0, true},
        {"save1.bin", "save??.bin", 0, false},
        {"anything", "*", 0, true},
        {"", "*", 0, true},
        {"", "", 0, true},
        {"a", "", 0, false},
        {"", "?", 0, false},
        {"abcabd", "*abd", 0, true},         // the star has to give back what it took
        {"abcab", "a*b*b", 0, true},
        {"abcac", "a*b*b", 0, false},
        {"x.txt.bak", "*.txt", 0, false},
        {"save7", "save#", 0, false},        // without the flag '#' is itself
        {"save#", "save#", 0, true},
        {"save7", "save#", PLATFORM_WILDCARD_DIGIT, true},
        {"savex", "save#", PLATFORM_WILDCARD_DIGIT, false},
        {"save77", "save#", PLATFORM_WILDCARD_DIGIT, false},
        {"SAVE12", "save*#", PLATFORM_WILDCARD_DIGIT, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", 0, false},
    };
    for (const Case &c : cases)
    {
        const char *end = c.Pattern + std::strlen(c.Pattern);
        EXPECT_EQ(PlatformWildcardMatchRange(c.Name, c.Pattern, end, c.Flags), c.Match) << c.Name << " " << c.Pattern;
        // The shorter call takes no flags, so it can be compared only on rows without them.
        if (c.Flags == 0)
        {
            EXPECT_EQ(PlatformWildcardMatch(c.Name, c.Pattern), c.Match) << c.Name << " " << c.Pattern;
        }
    }
    // Only the range counts: the rest of the text is not part of the pattern.
    const char *pattern = "ab*|zz";
    // With three characters the pattern is "ab*" and the star takes "c". With two it is "ab",
    // which leaves "c" unmatched.
    EXPECT_TRUE(PlatformWildcardMatchRange("abc", pattern, pattern + 3, 0));
    EXPECT_FALSE(PlatformWildcardMatchRange("abc", pattern, pattern + 2, 0));
}

TEST_F(FilesTest, FullPathsWildcardsAndListing)
{
    char out[512];
    // Worked through: ".." removes "b", "." adds nothing and the last slash is dropped, leaving
    // "/a/c/d".
    ASSERT_TRUE(PlatformFullPath("/a/b/../c/./d/", out, sizeof(out)));
    EXPECT_STREQ(out, "/a/c/d");
    // There is nothing above the root, so ".." stays there.
    ASSERT_TRUE(PlatformFullPath("/..", out, sizeof(out)));
    EXPECT_STREQ(out, "/");

    std::filesystem::create_directories(Root + "/list/folder");
    // Opening for writing and closing at once makes an empty file; the listing needs only its
    // name.
    std::fclose(std::fopen((Root + "/list/one.txt").c_str(), "wb"));
    std::fclose(std::fopen((Root + "/list/two.dat").c_str(), "wb"));
    PlatformFindRecord record;
    // The folder part is found without regard to case. Of the three entries only "one.txt" fits,
    // so the next step has to report the end.
    ASSERT_TRUE(PlatformFindFirst((Root + "/LIST/*.txt").c_str(), &record));
    EXPECT_STREQ(record.Name, "one.txt");
    EXPECT_EQ(record.Attributes, uint32_t(PLATFORM_FIND_NORMAL));
    EXPECT_FALSE(PlatformFindNext(&record));
    PlatformFindClose(&record);
    EXPECT_FALSE(PlatformFindFirst((Root + "/list/*.none").c_str(), &record));
    // A search without a match leaves no handle behind, so PlatformFindClose is not called for it.
    EXPECT_EQ(record.Handle, nullptr);

    uint64_t bytes = 0, clusters = 0, perCluster = 0;
    ASSERT_TRUE(PlatformDiskFree(Root.c_str(), &bytes, &clusters, &perCluster));
    EXPECT_EQ(bytes, clusters * perCluster);
    // Drive letters count from bit 0 for A, so C is bit 2.
    EXPECT_NE(PlatformLogicalDrives() & (1u << 2), 0u);  // C: is the root
    ASSERT_TRUE(PlatformDriveRoot('c', out, sizeof(out)));
    EXPECT_STREQ(out, "/");
    EXPECT_FALSE(PlatformDriveRoot('B', out, sizeof(out)));
    ASSERT_TRUE(PlatformUserDataFolder(out, sizeof(out)));
    EXPECT_EQ(std::string(out), Root + "/data/vexorun");
}

TEST_F(FilesTest, OnlyRegularFilesOpenAndEachProblemIsNamed)
{
    std::filesystem::create_directories(Root + "/data/folder");
    FILE *file = std::fopen((Root + "/data/plain.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("data", file);
    std::fclose(file);
    ASSERT_EQ(mkfifo((Root + "/data/fifo.bin").c_str(), 0644), 0);
    // The two links point at each other, so following either one never reaches a file.
    std::filesystem::create_symlink("loop2.bin", Root + "/data/loop1.bin");
    std::filesystem::create_symlink("loop1.bin", Root + "/data/loop2.bin");
    std::filesystem::create_symlink("/dev/zero", Root + "/data/zero.bin");

    // Both ends of the FIFO are held open here, so an open that waited for a
    // writer would not hang this test: it would succeed, which is the fault.
    int ends = open((Root + "/data/fifo.bin").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(ends, 0);
    struct Case
    {
        const char *Name;
        PlatformFileProblem Problem;
    };
    // Links are followed before the kind is judged: zero.bin is reported as not regular because of
    // the device behind it. The first row also finds plain.bin in another letter case.
    const Case cases[] = {
        {"/data/PLAIN.BIN", PLATFORM_FILE_OK},
        {"/data/missing.bin", PLATFORM_FILE_MISSING},
        {"/data/folder", PLATFORM_FILE_IS_FOLDER},
        {"/data/fifo.bin", PLATFORM_FILE_NOT_REGULAR},
        {"/data/zero.bin", PLATFORM_FILE_NOT_REGULAR},
        {"/data/loop1.bin", PLATFORM_FILE_LINK_LOOP},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string path = Root + c.Name;
        EXPECT_EQ(PlatformFileCheck(path.c_str()), c.Problem);
        int handle = PlatformFileOpen(path.c_str(), false, PLATFORM_FILE_OPEN_EXISTING);
        // The check and the open must agree: a handle comes back exactly when no problem was
        // named.
        EXPECT_EQ(handle >= 0, c.Problem == PLATFORM_FILE_OK);
        // Also reached after a failed open, with a negative handle.
        PlatformFileClose(handle);
        EXPECT_NE(std::string(PlatformFileProblemText(c.Problem)), "");
    }
    // Nor does a write open take a FIFO or a device.
    EXPECT_LT(PlatformFileOpen((Root + "/data/fifo.bin").c_str(), true, PLATFORM_FILE_CREATE_ALWAYS), 0);
    EXPECT_LT(PlatformFileOpen((Root + "/data/zero.bin").c_str(), true, PLATFORM_FILE_OPEN_EXISTING), 0);
    // Kept open until after the write attempt, so that one cannot hang either.
    close(ends);

    // A file without read permission (a superuser run acts as "nobody" here).
    ASSERT_EQ(chmod((Root + "/data/plain.bin").c_str(), 0), 0);
    {
        UnprivilegedScope unprivileged;
        // Permission bits do not stop a superuser, so these checks run only when the scope reports
        // that they count.
        if (unprivileged.ChecksPermissions())
        {
            EXPECT_EQ(PlatformFileCheck((Root + "/data/plain.bin").c_str()), PLATFORM_FILE_NO_PERMISSION);
            EXPECT_LT(PlatformFileOpen((Root + "/data/plain.bin").c_str(), false, PLATFORM_FILE_OPEN_EXISTING), 0);
        }
    }
    // The last component alone is as long as the limit, and the root folder in front takes the
    // path past it.
    EXPECT_EQ(PlatformFileCheck((Root + "/" + std::string(PLATFORM_MAX_PATH, 'x')).c_str()),
              PLATFORM_FILE_NAME_TOO_LONG);
}

TEST_F(FilesTest, SettingsStoreKeysWithoutCaseAndRefusesBrokenText)
{
    const char *key = "Software\\Maker\\Game";
    char text[64];
    EXPECT_FALSE(PlatformSettingsKeyExists(PLATFORM_SETTINGS_LOCAL_MACHINE, key));
    EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
    // A value may contain "=", since the first one on the line already ends the name.
    ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", "one=two"));
    // The same key and name under the other root must stay a separate entry; the two reads below
    // tell them apart.
    ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_CURRENT_USER, key, "Value", "user"));
    ASSERT_TRUE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, "SOFTWARE/maker/GAME", "VALUE", text, sizeof(text)));
    EXPECT_STREQ(text, "one=two");
    ASSERT_TRUE(PlatformSettingsRead(PLATFORM_SETTINGS_CURRENT_USER, key, "value", text, sizeof(text)));
    EXPECT_STREQ(text, "user");
    // "one=two" needs eight bytes with its closing zero. It is refused, not cut short.
    EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, 4));  // does not fit
    // The store keeps one value per line, so a line break inside a value would start a new entry.
    EXPECT_FALSE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Bad", "two\nlines"));
    // In a name, "=" would be ambiguous: the line "a=b=x" would read back as "a" with the value
    // "b=x".
    EXPECT_FALSE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "a=b", "x"));
    ASSERT_TRUE(PlatformSettingsDelete(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "value"));
    EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
    char path[512];
    ASSERT_TRUE(PlatformSettingsPath(path, sizeof(path)));
    EXPECT_EQ(std::string(path), Root + "/config/vexorun/settings.ini");
}

TEST_F(FilesTest, SettingsFileIsReadOnceAndOnlyWhenItIsASaneRegularFile)
{
    const char *key = "Software\\Maker\\Game";
    char text[64];
    char path[PLATFORM_SETTINGS_PATH_LENGTH];
    ASSERT_TRUE(PlatformSettingsPath(path, sizeof(path)));
    ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", "kept"));
    // Many reads of an unchanged file read it from disk at most once.
    const int reads = PlatformSettingsFileReads();
    for (int i = 0; i < 10; i++)
        ASSERT_TRUE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
    // One more read is allowed, because the first call may have to load what was just written.
    // Reading the file on each call would add ten.
    EXPECT_LE(PlatformSettingsFileReads(), reads + 1);
    // A change on disk is seen.
    FILE *file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    // The file's own form: a section named by root and key, then one name=value per line.
    std::fputs("[HKEY_LOCAL_MACHINE\\Software\\Maker\\Game]\nValue=changed\n", file);
    std::fclose(file);
    ASSERT_TRUE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
    EXPECT_STREQ(text, "changed");
    // Nothing so far should have left a warning, so the one taken in the loop below belongs to a
    // refused file.
    EXPECT_EQ(PlatformSettingsTakeWarning(), nullptr);

    // A settings file that is a link to /dev/zero, a FIFO or an oversized file is
    // refused at once, said once, and left as it is; the defaults hold.
    const std::string oversized(PLATFORM_SETTINGS_MAX_BYTES + 1, 'x');
    for (int kind = 0; kind < 3; kind++)
    {
        SCOPED_TRACE(kind);
        // Removes the link itself, not /dev/zero behind it, and makes room for the next kind.
        std::filesystem::remove(path);
        if (kind == 0)
            std::filesystem::create_symlink("/dev/zero", path);
        else if (kind == 1)
            ASSERT_EQ(mkfifo(path, 0600), 0);
        else
        {
            FILE *big = std::fopen(path, "wb");
            ASSERT_NE(big, nullptr);
            std::fwrite(oversized.data(), 1, oversized.size(), big);
            std::fclose(big);
        }
        EXPECT_FALSE(PlatformSettingsKeyExists(PLATFORM_SETTINGS_LOCAL_MACHINE, key));
        EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
        // Writing has to fail as well, or the store would replace a file it had refused to read.
        EXPECT_FALSE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", "new"));
        const char *warning = PlatformSettingsTakeWarning();
        ASSERT_NE(warning, nullptr);
        EXPECT_NE(std::string(warning).find(path), std::string::npos) << warning;
        // Taking the warning clears it. Three calls were refused above, yet there is only one
        // warning to take.
        EXPECT_EQ(PlatformSettingsTakeWarning(), nullptr);
        EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
        EXPECT_EQ(PlatformSettingsTakeWarning(), nullptr);  // the same refusal is said once
    }
    // The oversized file comes last in the loop, so it is the one still there; its full size shows
    // that the refused write did not touch it.
    EXPECT_EQ(std::filesystem::file_size(path), oversized.size());
}

}  // namespace
