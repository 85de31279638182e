/*
 * Checks how the system allocator rounds, separates, caches and releases pieces of memory. Sizes
 * travel both ways: a request's size is overwritten with the piece's real size, and that value
 * goes back with the free. The cache outlives a test, so each one trims it before counting cached
 * bytes.
 */
#include "base/bSystemMemory.h"

#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(bSystemMemory, PiecesNeverTouchAndFreedPiecesServeTheNextRequest)
{
    bSystemTrim(); // pieces other tests left in the cache
    size_t page = PlatformPageSize();
    size_t a = 100000, b = 100000;
    char *p = (char *)bSystemAlloc(&a);
    char *q = (char *)bSystemAlloc(&b);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    // With 4096-byte pages, for example, 100000 becomes 102400, which is 25 pages.
    EXPECT_EQ(a % page, 0u);
    EXPECT_GE(a, 100000u);
    EXPECT_TRUE(bSystemArenaContains(p));
    // An uncommitted page lies behind every piece.
    EXPECT_TRUE(PlatformIsPointerReadable(p + a - 1));
    EXPECT_FALSE(PlatformIsPointerReadable(p + a));
    EXPECT_TRUE(q >= p + a + page || q + b + page <= p);

    size_t inUse = bSystemBytesInUse();
    bSystemFree(p, a);
    EXPECT_EQ(bSystemBytesInUse(), inUse - a);
    EXPECT_EQ(bSystemBytesCached(), a);
    size_t c = 90000;
    EXPECT_EQ(bSystemAlloc(&c), p) << "a kept piece of up to twice the size is reused";
    // The caller gets the whole kept piece, so c reports its full size and not 90000 rounded up.
    EXPECT_EQ(c, a);
    EXPECT_EQ(bSystemBytesCached(), 0u);

    // A much smaller request does not take a large kept piece.
    bSystemFree(p, a);
    size_t small = page;
    char *s = (char *)bSystemAlloc(&small);
    EXPECT_NE(s, p);
    bSystemFree(s, small);
    bSystemTrim();
    EXPECT_EQ(bSystemBytesCached(), 0u);
    EXPECT_FALSE(PlatformIsPointerReadable(p)) << "trimmed pieces go back to the system";
    bSystemFree(q, b);
}

TEST(bSystemMemory, PiecesBeyondTheCacheGoBackAtOnce)
{
    bSystemTrim();
    size_t size = B_SYSTEM_CACHE_BYTES + (1u << 20);
    char *p = (char *)bSystemAlloc(&size);
    ASSERT_NE(p, nullptr);
    // Writing the last byte shows that the piece is committed right to its end.
    p[size - 1] = 1;
    bSystemFree(p, size);
    EXPECT_EQ(bSystemBytesCached(), 0u);
    EXPECT_FALSE(PlatformIsPointerReadable(p));
}

} // namespace
