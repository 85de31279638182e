// The route table file "RoutesToTake.bin", written with the data writer.
#include "ai/route/RouteTable.h"
#include "tools/AIDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// A file is a 4-byte count followed by that many 4-byte roads, and its size must match the count
// exactly. Any mismatch leaves an empty table with a null Roads pointer.
TEST(RouteTable, FilesOfEverySize)
{
    std::vector<uint8_t> one = WriteRouteTableFile({17});
    std::vector<uint8_t> oneWithExtra = one;
    // Four extra bytes make 12 where a count of 1 needs 8, so the whole file is refused, road 17
    // included.
    oneWithExtra.insert(oneWithExtra.end(), {9, 9, 9, 9});
    std::vector<uint8_t> negative = WriteRouteTableFile({});
    const int32_t minus = -1;
    // Overwrites the count at the front; the file keeps its 4 bytes.
    std::memcpy(negative.data(), &minus, 4);
    // 4 x 0x40000001 + 4 wraps to 8 in 32 bits.
    std::vector<uint8_t> wraps = WriteRouteTableFile({5});
    const int32_t huge = 0x40000001;
    std::memcpy(wraps.data(), &huge, 4);
    struct Case
    {
        const char *Name;
        std::vector<uint8_t> Bytes;
        std::vector<int32_t> Roads;
    };
    // The two-byte case ends inside the count itself.
    const Case cases[] = {
        {"count 1 in 8 bytes", one, {17}},
        {"count 1 in 12 bytes", oneWithExtra, {}},
        {"three roads", WriteRouteTableFile({3, 1, 400}), {3, 1, 400}},
        {"count 0 in 4 bytes", WriteRouteTableFile({}), {}},
        {"negative count", negative, {}},
        {"a count whose size wraps", wraps, {}},
        {"shorter than its count", {1, 0}, {}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases)
    {
        RouteTable table = {0, nullptr};
        ReadRouteTable(&table, c.Bytes.data(), (int)c.Bytes.size());
        ASSERT_EQ(table.Count, (int)c.Roads.size()) << c.Name;
        EXPECT_EQ(table.Roads == nullptr, c.Roads.empty()) << c.Name;
        for (int32_t road : c.Roads)
            EXPECT_TRUE(table.Contains(road)) << c.Name;
        // No case lists road 2, so this also searches the empty tables.
        EXPECT_FALSE(table.Contains(2)) << c.Name;
        FreeRouteTable(&table);
    }
}

} // namespace
