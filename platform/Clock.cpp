#include "platform/Clock.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

// The counter runs in nanoseconds on both clocks.
static const uint64_t kCounterFrequency = 1000000000ull;
static const uint64_t kDefaultVirtualStep = 100000ull;  // 100 us per read
static const uint64_t kVirtualOrigin = kCounterFrequency;  // where a virtual run's counter starts: 1 s

static std::atomic<bool> sVirtual{false};
static std::atomic<uint64_t> sVirtualStep{kDefaultVirtualStep};
static std::atomic<uint64_t> sVirtualCounter{0};
// Added to the system clock so that the counter never goes back when a run
// returns from a virtual clock that had moved ahead of real time.
static std::atomic<uint64_t> sRealOffset{0};

static uint64_t ReadRealCounter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * kCounterFrequency + uint64_t(ts.tv_nsec) + sRealOffset.load(std::memory_order_relaxed);
}

static void SetVirtualClock(uint64_t step) {
    // Continue from wherever the counter is now so that differences stay positive.
    uint64_t now = sVirtual.load() ? sVirtualCounter.load() : ReadRealCounter();
    sVirtualCounter.store(now);
    sVirtualStep.store(step == 0 ? 1 : step);
    sVirtual.store(true, std::memory_order_release);
}

// Reads VX_VIRTUAL_CLOCK once, before the first counter read.
static bool ApplyEnvironment() {
    const char* value = std::getenv("VX_VIRTUAL_CLOCK");
    if (value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0')) {
        char* end = nullptr;
        long micros = std::strtol(value, &end, 10);
        uint64_t step = kDefaultVirtualStep;
        if (end != value && *end == '\0' && micros > 0 && micros <= 1000000) step = uint64_t(micros) * 1000ull;
        // A run on the virtual clock from its start counts from a fixed origin,
        // so what it reads of the clock (its random seed among it) is the same
        // each time it runs.
        sVirtualCounter.store(kVirtualOrigin);
        sVirtualStep.store(step);
        sVirtual.store(true, std::memory_order_release);
    }
    return true;
}

static void EnsureConfigured() {
    static const bool sConfigured = ApplyEnvironment();
    (void)sConfigured;
}

void PlatformStartVirtualClock(uint64_t step) {
    EnsureConfigured();
    sVirtualCounter.store(kVirtualOrigin);
    sVirtualStep.store(step == 0 ? kDefaultVirtualStep : step);
    sVirtual.store(true, std::memory_order_release);
}

bool PlatformClockChosenByEnvironment() {
    const char* value = std::getenv("VX_VIRTUAL_CLOCK");
    return value != nullptr && value[0] != '\0';
}

uint64_t PlatformCounterFrequency() { return kCounterFrequency; }

uint64_t PlatformReadCounter() {
    EnsureConfigured();
    if (sVirtual.load(std::memory_order_acquire)) {
        uint64_t step = sVirtualStep.load(std::memory_order_relaxed);
        return sVirtualCounter.fetch_add(step, std::memory_order_relaxed) + step;
    }
    return ReadRealCounter();
}

uint64_t PlatformReadRealCounter() { return ReadRealCounter(); }

void PlatformUseVirtualClock(uint64_t step) {
    EnsureConfigured();
    SetVirtualClock(step);
}

void PlatformUseRealClock() {
    EnsureConfigured();
    if (!sVirtual.load(std::memory_order_acquire)) return;
    const uint64_t last = sVirtualCounter.load();
    const uint64_t real = ReadRealCounter();
    if (last > real) sRealOffset.fetch_add(last - real);
    sVirtual.store(false, std::memory_order_release);
}

bool PlatformIsVirtualClock() {
    EnsureConfigured();
    return sVirtual.load(std::memory_order_acquire);
}

uint64_t PlatformVirtualClockStep() {
    EnsureConfigured();
    return sVirtual.load(std::memory_order_acquire) ? sVirtualStep.load(std::memory_order_relaxed) : 0;
}

void PlatformAdvanceVirtualClock(uint64_t counts) {
    if (sVirtual.load(std::memory_order_acquire)) sVirtualCounter.fetch_add(counts, std::memory_order_relaxed);
}
