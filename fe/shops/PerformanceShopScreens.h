#pragma once
// What the performance shop's screens share: their packages, the messages they send one another,
// the flags the package screen and its single-parts overlay keep together, and their factory rows.
#include <cstdint>

struct FEScreenRow;

#define PERF_CATEGORY_PACKAGE "UI_ChoosePerformanceCategory.fng"
#define PERF_PACKAGES_PACKAGE "UI_ChoosePerformancePackage.fng"
#define PERF_PARTS_PACKAGE "UI_BuyPerformanceParts.fng"
#define PERF_BRANDS_PACKAGE "UI_PerformanceBrandSelect.fng"

enum : uint32_t
{
    PERF_MSG_BUY = 0x09F00F07u,          // a buy dialog's first button
    PERF_MSG_INSTALL = 0x51123592u,      // an install dialog's first button
    PERF_MSG_TO_BRANDS = 0x422F7587u,    // the package screen moves on to the brand selection
    PERF_MSG_REMOVE = 0xE75749D4u,       // the remove dialog's first button
    PERF_MSG_REFRESH_BARS = 0xC516CD37u, // the package screen's bars follow the preview
    PERF_MSG_FOCUS_PACKAGES = 0x8577E0A0u, // the focus returns from the overlay to the package list
    PERF_MSG_PUSH_OVERLAY = 0xFA523391u,
    PERF_MSG_FADE_IN_DONE = 0xD90A3ED0u,
    PERF_MSG_TUNE = 0x34DC1BECu,         // the tuning dialog's first button; also a dialog closed
    PERF_MSG_CANCEL = 0xB4623F67u,       // a question's second button and back
    PERF_MSG_OK = 0xB4EDEB6Du,           // an OK dialog closed
    PERF_MSG_STAY = 0x1FAB5998u,
    PERF_MSG_LEAVE = 0xD05FC3A3u,
    PERF_MAIN_GROUP = 0x47FF4E7Cu,
    PERF_DETAILS_GROUP = 0x3D3F9F04u,
    PERF_HEADER_TEXT = 0x42ADB44Cu,
    PERF_LABEL_YES = 0xF770u,
    PERF_LABEL_NO = 0x061Cu,
    PERF_NOT_ENOUGH_CASH = 0xD1AC60BEu,
    PERF_TUNING_ICON = 0x7A9B397Au,
    PERF_TUNING_LABEL = 0x8513F2C0u,
};

struct PerformanceShopFlags
{
    uint8_t BackRequested;    // back was taken on the package screen or the overlay
    uint8_t OverlayClosing;   // the overlay pops itself on the next tick
    uint8_t OverlayRequested; // the package screen wants the overlay on screen
    uint8_t SecondUndim;      // the next dialog answer plays "UnDim2"
};
extern PerformanceShopFlags ThePerformanceShopFlags;

enum
{
    PERFORMANCE_SHOP_SCREENS = 4,
};
extern const FEScreenRow kPerformanceShopScreens[PERFORMANCE_SHOP_SCREENS];

// The four control masks of a package: 0 or 255.
void SetPerformanceInput(const char *package, bool on);
