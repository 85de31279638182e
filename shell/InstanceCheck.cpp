#include "shell/InstanceCheck.h"

#include <chrono>
#include <thread>

#include "platform/Process.h"

namespace
{
struct CountContext
{
    const char *FileName;
    int Count;
};
}  // namespace

static void CountMatch(const char *name, void *user)
{
    CountContext *context = (CountContext *)user;
    if (PlatformIsSameProgramName(name, context->FileName)) context->Count++;
}

int CountProcessesNamed(const char *fileName)
{
    CountContext context = {fileName, 0};
    if (!PlatformEnumerateProcesses(CountMatch, &context)) return -1;
    return context.Count;
}

static void SleepBetweenLooks(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

static InstanceCheckWait sWait = SleepBetweenLooks;

void SetInstanceCheckWait(InstanceCheckWait wait)
{
    sWait = wait != nullptr ? wait : SleepBetweenLooks;
}

bool IsAnotherInstanceRunning(const char *fileName, int allowedCount)
{
    const int kScans = 4;
    for (int scan = 0; scan < kScans; scan++)
    {
        const int count = CountProcessesNamed(fileName);
        if (count < 0) return false;
        if (count <= allowedCount) return false;
        if (scan + 1 < kScans) sWait(1000);
    }
    return true;
}
