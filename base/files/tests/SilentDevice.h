// Test helper: a file device that never answers, for the waits that give up
// on stalled reads.
#pragma once

#include "base/bString.h"
#include "base/core/SysFileSystem.h"
#include "base/files/bFile.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// A device that never answers: it opens one file (any other name is left to the
// next search-path entry) and its reads wait at a gate that only the test's end
// opens; they then fail.
//
// StallClock is a stall clock for the waits (bSetReadStallClock) that stands
// still except while the reads in flight all wait at a silent device's gate,
// and then moves a millisecond at each look: a stall limit counts looks made
// while only the silent device holds reads, so no other read is ever taken for
// stalled, however slowly the machine runs.
class SilentDevice : public SysFileDevice
{
  public:
    SilentDevice(const char *fileName, int64_t size) : SysFileDevice("silent:"), FileName(fileName), FileSize(size)
    {
        Gate = PlatformEventCreate(true, false);
    }
    ~SilentDevice() override { PlatformEventClose(Gate); }
    intptr_t Open(const char *name, int, SysFile **) override
    {
        const size_t length = std::strlen(name), wanted = std::strlen(FileName);
        return length >= wanted && bStrICmp(name + length - wanted, FileName) == 0 ? 1 : -1;
    }
    void Close(intptr_t) override {}
    int64_t Read(intptr_t, void *, int64_t) override
    {
        sHeld.fetch_add(1);
        PlatformEventWait(Gate, 120000);
        sHeld.fetch_sub(1);
        return -1;
    }
    int64_t Seek(intptr_t, int64_t position) override { return position; }
    int64_t Size(intptr_t) override { return FileSize; }

    const char *FileName;
    int64_t FileSize;
    PlatformEvent Gate;

    static uint32_t StallClock()
    {
        const int held = sHeld.load();
        return held > 0 && bGetReadsInFlight() <= held ? sNow.fetch_add(1) + 1 : sNow.load();
    }

  private:
    static inline std::atomic<int> sHeld{0};
    static inline std::atomic<uint32_t> sNow{0};
};
