/*
 * Loads a library by its bare name from the test folder, calls two of its functions through
 * looked-up pointers, and checks that unknown names give null.
 */
#include "platform/Library.h"

#include <gtest/gtest.h>

TEST(Library, LoadsByNameFromTheFolderAndFindsSymbols)
{
    PlatformSetLibraryFolder(VX_TEST_LIBRARY_DIR);
    PlatformLibrary *lib = PlatformLoadLibrary("server");
    ASSERT_NE(lib, nullptr);
    // A looked-up symbol carries no type, so these must match the library's functions exactly.
    typedef bool (*StartFn)(const char *, void *, int, int);
    typedef bool (*RunningFn)();
    StartFn start = (StartFn)PlatformGetLibrarySymbol(lib, "StartServer");
    RunningFn running = (RunningFn)PlatformGetLibrarySymbol(lib, "IsServerRunning");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(start("lan", nullptr, 0, 0));
    EXPECT_TRUE(running());
    EXPECT_EQ(PlatformGetLibrarySymbol(lib, "NoSuchEntry"), nullptr);
    PlatformFreeLibrary(lib);

    EXPECT_EQ(PlatformLoadLibrary("no_such_library_here"), nullptr);
    EXPECT_EQ(PlatformLoadLibrary(""), nullptr);
    PlatformSetLibraryFolder(nullptr);
}
