/*
 * Holds the default answers behind gCustomizationLinks, so that the customisation code can call
 * every link without testing for null. The defaults show no car, have no cash, models or
 * magazines, and treat everything as unlocked; only the tick counter does real work. The live
 * table is a copy of the constant one, and a reset discards whatever was installed since.
 */
#include "cars/custom/CustomizationLinks.h"

#include "base/bRandom.h"

static void ShowNoCar(const RideInfo *, int, int) {}
static void AnimateNothing(int, bool, float) {}
static void KeepCamera(uint32_t, uint32_t, int, int) {}
static bool NoModel(int) { return false; }
static bool AllUnlocked(int, int, int) { return true; }
static int NoCash() { return 0; }
static void KeepNoCash(int) {}
static bool NoCareerEvent(CareerEventFacts *) { return false; }
// Both outputs are written even though there is nothing to return, so a caller can loop over the
// count without a check of its own.
static const MagazinePageRecord *NoMagazines(int *count, const MagazinePageRecord **defaultRecord)
{
    *count = 0;
    *defaultRecord = nullptr;
    return nullptr;
}
static const char *NoEnvironmentMap(uint32_t) { return nullptr; }
static void NoScene(const MagazinePageRecord *) {}
static void NoMemcardRequest(int, int, const void *, int) {}
static void NoMemcardOperation(const char *, int) {}

// Milliseconds of the performance counter, in 1/4000 s.
static uint32_t CounterTicks()
{
    // The product is formed in double to keep the precision of a large counter; 250 ms come out as
    // 1000.
    return (uint32_t)((double)bGetTicker() * (double)bGetTickerMilliseconds() * 4.0);
}

// Filled by position: a new link needs its default at the same place here as in the struct.
static const CustomizationLinks sDefaultLinks = {
    ShowNoCar,      AnimateNothing,  KeepCamera,       NoModel,        AllUnlocked,      NoCash,
    KeepNoCash,     NoCareerEvent,   NoMagazines,      NoEnvironmentMap, NoScene,        NoMemcardRequest,
    NoMemcardOperation, CounterTicks,
};

CustomizationLinks gCustomizationLinks = sDefaultLinks;

void ResetCustomizationLinks()
{
    gCustomizationLinks = sDefaultLinks;
}
