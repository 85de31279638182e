// Test helper: a file device that never answers, for the waits that give up
// on stalled reads.
#pragma once

#include "base/bString.h"
#include "base/core/SysFileSystem.h"
#include "platform/Thread.h"

#include <cstdint>
#include <cstring>

// A device that never answers: it opens one file (any other name is left to the
// next search-path entry) and its reads wait at a gate that only the test's end
// opens; they then fail.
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
        PlatformEventWait(Gate, 120000);
        return -1;
    }
    int64_t Seek(intptr_t, int64_t position) override { return position; }
    int64_t Size(intptr_t) override { return FileSize; }

    const char *FileName;
    int64_t FileSize;
    PlatformEvent Gate;
};
