// The pointer probe: the memory it knows without asking the system (reserved pages, the
// caller's stack, the program's image, the break heap) and memory it must ask about.
#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{

int gProgramData = 7;
const char kProgramText[] = "in the program's image";

TEST(PointerProbe, MemoryOfEveryKindIsCalledReadableOnlyWhileItCanBeRead)
{
    const size_t page = PlatformPageSize();
    char local[64] = {};
    char *heap = (char *)std::malloc(64);
    ASSERT_NE(heap, nullptr);
    // Memory outside every range the probe knows: an ordinary mapping and one with no access.
    char *open = (char *)mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    char *closed = (char *)mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(open, MAP_FAILED);
    ASSERT_NE(closed, MAP_FAILED);
    char *gone = (char *)mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(gone, MAP_FAILED);
    ASSERT_EQ(munmap(gone, page), 0);

    struct Case
    {
        const char *What;
        const void *Memory;
        bool Readable;
    };
    const Case cases[] = {
        {"null", nullptr, false},
        {"the first page", (const void *)16, false},
        {"a local", local + 63, true},
        {"the program's data", &gProgramData, true},
        {"the program's text", kProgramText, true},
        {"the program's code", (const void *)&PlatformIsPointerReadable, true},
        {"a heap block", heap, true},
        {"the page past the break", (const char *)sbrk(0) + page, false},
        {"a plain mapping", open + page - 1, true},
        {"a mapping without access", closed, false},
        {"an unmapped page", gone, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlatformIsPointerReadable(c.Memory), c.Readable) << c.What;
    std::free(heap);
    munmap(open, page);
    munmap(closed, page);
}

// Reserved pages are readable from their commit to their decommit, page by page.
TEST(PointerProbe, ReservedPagesAreReadableExactlyWhileCommitted)
{
    const size_t page = PlatformPageSize();
    char *range = (char *)PlatformReserveAddressRange(16 * page);
    ASSERT_NE(range, nullptr);
    for (int i = 0; i < 16; i++)
        EXPECT_FALSE(PlatformIsPointerReadable(range + i * page)) << i;
    ASSERT_TRUE(PlatformCommitMemory(range + 2 * page, 3 * page));
    range[4 * page + page - 1] = 1;
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(PlatformIsPointerReadable(range + i * page + page / 2), i >= 2 && i < 5) << i;
    PlatformDecommitMemory(range + 3 * page, page);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(PlatformIsPointerReadable(range + i * page), i == 2 || i == 4) << i;
    PlatformDecommitMemory(range + 2 * page, 3 * page);
    for (int i = 0; i < 16; i++)
        EXPECT_FALSE(PlatformIsPointerReadable(range + i * page)) << i;
    // A reservation lasts as long as the process, as the memory pools' does.
}

// Another thread's own stack is known to it, and a page the thread maps away is not readable.
TEST(PointerProbe, AThreadsOwnStackIsReadableToIt)
{
    bool onStack = false, mapped = true;
    std::thread worker([&] {
        char local[256];
        std::memset(local, 1, sizeof(local));
        onStack = PlatformIsPointerReadable(local) && PlatformIsPointerReadable(local + 255);
        const size_t page = PlatformPageSize();
        char *p = (char *)mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        munmap(p, page);
        mapped = PlatformIsPointerReadable(p);
    });
    worker.join();
    EXPECT_TRUE(onStack);
    EXPECT_FALSE(mapped);
}

} // namespace
