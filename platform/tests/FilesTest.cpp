#include "platform/Files.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

struct FilesTest : ::testing::Test
{
    std::string Root;
    void SetUp() override
    {
        char pattern[] = "/tmp/vxfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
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
    ASSERT_TRUE(PlatformResolvePath((Root + "\\GLOBAL\\sub\\globala.BUN").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), Root + "/Global/Sub/GlobalA.bun");
    // A missing last component keeps its spelling under the resolved folders.
    ASSERT_TRUE(PlatformResolvePath((Root + "/global/NEW.bin").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), Root + "/Global/NEW.bin");
    EXPECT_FALSE(PlatformResolvePath((Root + "/x").c_str(), out, 4));

    int handle = PlatformFileOpen((Root + "\\global\\SUB\\GLOBALA.BUN").c_str(), false, PLATFORM_FILE_OPEN_EXISTING);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(PlatformFileSize(handle), 4);
    PlatformFileClose(handle);
    // Exact calls take the name as written.
    EXPECT_LT(PlatformFileOpenExact((Root + "/global/sub/globala.bun").c_str(), false, PLATFORM_FILE_OPEN_EXISTING), 0);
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
        if (c.Flags == 0)
        {
            EXPECT_EQ(PlatformWildcardMatch(c.Name, c.Pattern), c.Match) << c.Name << " " << c.Pattern;
        }
    }
    // Only the range counts: the rest of the text is not part of the pattern.
    const char *pattern = "ab*|zz";
    EXPECT_TRUE(PlatformWildcardMatchRange("abc", pattern, pattern + 3, 0));
    EXPECT_FALSE(PlatformWildcardMatchRange("abc", pattern, pattern + 2, 0));
}

TEST_F(FilesTest, FullPathsWildcardsAndListing)
{
    char out[512];
    ASSERT_TRUE(PlatformFullPath("/a/b/../c/./d/", out, sizeof(out)));
    EXPECT_STREQ(out, "/a/c/d");
    ASSERT_TRUE(PlatformFullPath("/..", out, sizeof(out)));
    EXPECT_STREQ(out, "/");

    std::filesystem::create_directories(Root + "/list/folder");
    std::fclose(std::fopen((Root + "/list/one.txt").c_str(), "wb"));
    std::fclose(std::fopen((Root + "/list/two.dat").c_str(), "wb"));
    PlatformFindRecord record;
    ASSERT_TRUE(PlatformFindFirst((Root + "/LIST/*.txt").c_str(), &record));
    EXPECT_STREQ(record.Name, "one.txt");
    EXPECT_EQ(record.Attributes, uint32_t(PLATFORM_FIND_NORMAL));
    EXPECT_FALSE(PlatformFindNext(&record));
    PlatformFindClose(&record);
    EXPECT_FALSE(PlatformFindFirst((Root + "/list/*.none").c_str(), &record));
    EXPECT_EQ(record.Handle, nullptr);

    uint64_t bytes = 0, clusters = 0, perCluster = 0;
    ASSERT_TRUE(PlatformDiskFree(Root.c_str(), &bytes, &clusters, &perCluster));
    EXPECT_EQ(bytes, clusters * perCluster);
    EXPECT_NE(PlatformLogicalDrives() & (1u << 2), 0u);  // C: is the root
    ASSERT_TRUE(PlatformDriveRoot('c', out, sizeof(out)));
    EXPECT_STREQ(out, "/");
    EXPECT_FALSE(PlatformDriveRoot('B', out, sizeof(out)));
    ASSERT_TRUE(PlatformUserDataFolder(out, sizeof(out)));
    EXPECT_EQ(std::string(out), Root + "/data/vexorun");
}

TEST_F(FilesTest, SettingsStoreKeysWithoutCaseAndRefusesBrokenText)
{
    const char *key = "Software\\Maker\\Game";
    char text[64];
    EXPECT_FALSE(PlatformSettingsKeyExists(PLATFORM_SETTINGS_LOCAL_MACHINE, key));
    EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
    ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", "one=two"));
    ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_CURRENT_USER, key, "Value", "user"));
    ASSERT_TRUE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, "SOFTWARE/maker/GAME", "VALUE", text, sizeof(text)));
    EXPECT_STREQ(text, "one=two");
    ASSERT_TRUE(PlatformSettingsRead(PLATFORM_SETTINGS_CURRENT_USER, key, "value", text, sizeof(text)));
    EXPECT_STREQ(text, "user");
    EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, 4));  // does not fit
    EXPECT_FALSE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Bad", "two\nlines"));
    EXPECT_FALSE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "a=b", "x"));
    ASSERT_TRUE(PlatformSettingsDelete(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "value"));
    EXPECT_FALSE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, key, "Value", text, sizeof(text)));
    char path[512];
    ASSERT_TRUE(PlatformSettingsPath(path, sizeof(path)));
    EXPECT_EQ(std::string(path), Root + "/config/vexorun/settings.ini");
}

}  // namespace
