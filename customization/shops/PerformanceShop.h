#pragma once
// The performance shop's model: the package levels on offer, the price of a package (the parts
// still to buy, discounted from two parts on), paying for a package or a single part, and the
// installs and removals on the owned and preview rides of the shop session.
#include <cstdint>

struct PerformancePackage;
struct PerformancePart;
class RideInfo;

enum
{
    PERFORMANCE_LEVEL_LIMIT = 3,
    PERFORMANCE_SPONSOR_LEVEL_LIMIT = 2,
    PERFORMANCE_DISCOUNT_PERCENT = 90,
    PERFORMANCE_SPONSOR_DISCOUNT_PERCENT = 80,
};

enum : uint32_t
{
    PERFORMANCE_SPONSOR_KEY = 0x7FC8D0D0u, // the key of the sponsor "CC_MEGALOW"
};

// The career's active sponsor is the one with PERFORMANCE_SPONSOR_KEY.
bool IsPerformanceSponsorActive();
// The highest package level the shop offers: 3, or 2 while that sponsor is active.
int GetPerformanceLevelLimit();

struct PerformancePackagePrice
{
    int32_t Price;   // what the player pays
    int32_t Savings; // the discount on the sum
    int32_t Sum;     // the full prices of the parts still to buy
    int32_t Charged; // how many parts are still to buy
};

// The price of a package on the shop session's owned car: the parts neither installed nor owned
// by the current career car are summed; from two such parts on the sum is discounted to 90 %
// (80 % with the sponsor), truncated.
PerformancePackagePrice PricePerformancePackage(const PerformancePackage &package, bool sponsor);
// The same for the career table's package of a category and level; false (0 and 0) without one.
bool GetPerformancePackagePrice(int category, int level, int *price, int *savings);

// Pays for a package: the cash less its price (never below 0); each part the car does not own yet
// is recorded on the current career car with the brand chosen for its position and its full price
// added to the money spent; the chosen brands are reset and the chosen package cleared.
void PayForPerformancePackage(const PerformancePackage &package);
// Pays for a single part with the first chosen brand, which is reset; the chosen part cleared.
void PayForSinglePerformancePart(const PerformancePart &part);

// Every part of every package of a category leaves the ride, which is recomputed; the owned ride
// is also stored, and shown either way.
void RemovePerformanceCategory(int category, RideInfo *ride);
// The preview := the owned ride with the package or the part installed (shown).
void PreviewPerformancePackage(const PerformancePackage &package);
void PreviewPerformancePart(const PerformancePart *part);

// Whether every part of the package is installed on the owned ride.
bool IsPerformancePackageInstalled(const PerformancePackage &package);
// Whether the career car owns every part still missing from the owned ride.
bool ArePerformancePackagePartsOwned(const PerformancePackage &package);

// The gains the single-parts overlay prints, from the peak values of the owned and the previewed
// car: torque x 1000 (in lb-ft, x 0.7375621, unless metric), power in kW (in hp, x 1.34102209,
// unless metric).
float GetShownTorqueGain(float ownedPeak, float previewPeak, bool metric);
float GetShownPowerGain(float ownedPeak, float previewPeak, bool metric);
