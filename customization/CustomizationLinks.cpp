/*
 * Supplies the table of functions through which the customization screens reach the rest of the
 * game, filled with defaults. Most defaults do nothing or give a fixed answer: the unlock queries
 * say yes, while cash, rating points and car lot report none. The memory-card operation and the
 * tick counter do real work. The live table starts as a copy of the defaults, and resetting copies
 * them over it again.
 */
#include "customization/CustomizationLinks.h"

#include "base/bRandom.h"
#include "feng/screens/MemcardOperation.h"

static void ShowNoCar(const RideInfo *, int, int) {}
static void AnimateNothing(int, bool, float) {}
static void KeepCamera(uint32_t, uint32_t, int, int) {}
static bool NoModel(int) { return false; }
static bool AllUnlocked(int, int, int) { return true; }
static int NoCash() { return 0; }
static void KeepNoCash(int) {}
static bool NoCareerEvent(CareerEventFacts *) { return false; }
// Both outputs are written even though there is nothing to return, so a caller that loops up to
// the count does no rounds.
static const MagazinePageRecord *NoMagazines(int *count, const MagazinePageRecord **defaultRecord)
{
    *count = 0;
    *defaultRecord = nullptr;
    return nullptr;
}
static const char *NoEnvironmentMap(uint32_t) { return nullptr; }
static void NoScene(const MagazinePageRecord *) {}
static void NoMemcardRequest(int, int, const void *, int) {}
// The screens' memory-card operations run the front end's own (a save or load of the profile by
// the code's kind), with the package as both from- and target package.
static void RunMemcardOperation(const char *package, int flags)
{
    StartMemcardOperation(package, package, (uint32_t)flags, nullptr, nullptr, 0, 0);
}

static void NoShopReaction(int, IconOption *, const char *, uint32_t) {}
static bool NoCarLot() { return false; }
static bool UnlockedAtLevel(int, int, int) { return true; }
static bool NoUnlockAll() { return false; }
static bool CareerUnlocked(int, int) { return true; }
static bool OnlineUnlocked(int, int, int) { return true; }
static bool PartUnlocked(int, int, const CarPart *, int) { return true; }
static uint32_t NoRaceCar(int) { return 0; }
static void KeepNoRaceCar(int, uint32_t) {}
static void NoGarage() {}
static int NoRatingPoints(int, int, const CarPart *) { return 0; }
static int NoMagazineUnlock(int) { return 0; }
static void NoRaceLaunch() {}
static void DrawNoMeter(float, float, bool) {}
static void NoUniqueParts(const IconScrollerMenu *, UniquePartEntries *out)
{
    out->CategoryMode = 0;
    out->Slot = -1;
    out->Count = 0;
}

// Milliseconds of the performance counter, in 1/4000 s.
static uint32_t CounterTicks()
{
    // The product is formed in double and cut to whole ticks only at the end, so parts of a
    // millisecond still count: 2.5 ms gives 10 ticks.
    return (uint32_t)((double)bGetTicker() * (double)bGetTickerMilliseconds() * 4.0);
}

// Entries are matched by position, so their order must follow the members of the struct. Swapping
// two with the same signature, such as AllUnlocked and UnlockedAtLevel, would still compile.
static const CustomizationLinks sDefaultLinks = {
    ShowNoCar,      AnimateNothing,  KeepCamera,       NoModel,        AllUnlocked,      NoCash,
    KeepNoCash,     NoCareerEvent,   NoMagazines,      NoEnvironmentMap, NoScene,        NoMemcardRequest,
    RunMemcardOperation, CounterTicks,   NoShopReaction,   NoCarLot,       UnlockedAtLevel,  NoUnlockAll,
    CareerUnlocked, OnlineUnlocked,  PartUnlocked,     NoRaceCar,      KeepNoRaceCar,    NoGarage,
    NoRatingPoints, NoMagazineUnlock, NoRaceLaunch,     NoRaceLaunch,   DrawNoMeter,    NoUniqueParts,
};

CustomizationLinks gCustomizationLinks = sDefaultLinks;

void ResetCustomizationLinks()
{
    gCustomizationLinks = sDefaultLinks;
}
