// Test helpers for the loader: images copied into pool memory (where bundles
// hold them), the library's print lines captured, and the library's memory
// functions counted so that a test can see everything given back.
#pragma once

#include "base/MemoryPool.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/ZJGLPrint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// A built image in a 16-byte aligned pool block.
class PoolImage
{
public:
    explicit PoolImage(const std::vector<uint8_t> &bytes) : Size((uint32_t)bytes.size())
    {
        Data = (uint8_t *)bMalloc((int)(Size > 0 ? Size : 1), ALLOC_ALIGN(16));
        std::memcpy(Data, bytes.data(), bytes.size());
    }
    ~PoolImage() { bFree(Data); }
    PoolImage(const PoolImage &) = delete;
    PoolImage &operator=(const PoolImage &) = delete;

    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(Data, Data + Size); }

    uint8_t *Data;
    uint32_t Size;
};

// Collects the library's print lines while it lives.
class PrintCapture
{
public:
    PrintCapture()
    {
        Text().clear();
        mOld = ZJGL::SetPrintHook(Hook);
    }
    ~PrintCapture() { ZJGL::SetPrintHook(mOld); }

    static std::string &Text()
    {
        static std::string text;
        return text;
    }
    static int Count(const std::string &needle)
    {
        int n = 0;
        for (size_t at = Text().find(needle); at != std::string::npos; at = Text().find(needle, at + needle.size()))
            n++;
        return n;
    }

private:
    static void Hook(int, const char *text) { Text() += text; }
    ZJGL::PrintHook mOld;
};

// Counts the library's allocations; every free must name the size allocated.
class CountedMemory
{
public:
    CountedMemory()
    {
        Blocks().clear();
        Allocations() = 0;
        ZJGL::SetAllocFunction(Alloc);
        ZJGL::SetFreeFunction(Free);
    }
    ~CountedMemory()
    {
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
    }

    static size_t Outstanding() { return Blocks().size(); }
    static int &Allocations()
    {
        static int n;
        return n;
    }

private:
    static std::map<void *, uint32_t> &Blocks()
    {
        static std::map<void *, uint32_t> blocks;
        return blocks;
    }
    static void *Alloc(uint32_t size, const char *)
    {
        void *p = std::malloc(size == 0 ? 1 : size);
        Blocks()[p] = size;
        Allocations()++;
        return p;
    }
    static void Free(void *p, uint32_t size)
    {
        auto it = Blocks().find(p);
        ASSERT_NE(it, Blocks().end()) << "freed a block the library did not allocate";
        EXPECT_EQ(it->second, size) << "freed with another size than allocated";
        Blocks().erase(it);
        std::free(p);
    }
};
