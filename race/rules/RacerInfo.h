#pragma once
// A racer's result: a flat record of 548 bytes filled from its racing record
// when the race ends. The post-race screens and the career read it, and the
// online race sends it to the other machines, so every offset is fixed.
#include <cstdint>

struct RacingCar;

struct RacerResultStats
{
    float TopSpeed;
    float AverageSpeed;
    int32_t TimeTo60;
    int32_t TimeTo100;
    float DragMarkSpeed;
    int32_t DragMarkTime;
    int32_t ShiftCount;
    int32_t GoodShiftCount;
    float MaxLateralG;
    float LateralG;
    float LaunchMeasure;
    int32_t LastGear;
    uint32_t AverageWord;   // always 0 in a stored record

    // The cleared statistics: drag mark speed and launch -1, last gear 1.
    void Init();
};

struct RacerInfo
{
    int32_t Place;
    int32_t CarId;
    int32_t Status;
    int32_t FinishTime;
    int32_t BestLapTime;
    int32_t OnlineValue;
    int32_t StyleKind;           // -1 without style tracking
    int32_t LapTime[21];
    int32_t CumulativeTime[21];
    int32_t LapsCompleted;
    float Progress;
    uint8_t Reserved204[40];
    int32_t Zero;
    float CarValue;
    float StyleRecord1;          // longest air time
    float StyleRecord2;          // longest powerslide
    float StyleTotal;
    float StyleScale;
    RacerResultStats Stats;
    int32_t BestLapStyle;
    int32_t LapStyle[21];
    int32_t CumulativeStyle[21];
    uint8_t Reserved492[40];
    int32_t DriftValue1;
    float DriftValue2;
    float DriftValue3;
    uint8_t Pad544[4];

    // Fills the record from a racer; fromOnline marks a record the online race
    // side fills for a remote racer itself.
    void SetFromCar(const RacingCar *racer, bool fromOnline);
};

static_assert(sizeof(RacerResultStats) == 52, "RacerInfo stats block");
static_assert(sizeof(RacerInfo) == 548, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, FinishTime) == 12, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, StyleKind) == 24, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, LapTime) == 28, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, CumulativeTime) == 112, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, LapsCompleted) == 196, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, Progress) == 200, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, Zero) == 244, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, CarValue) == 248, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, StyleRecord1) == 252, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, StyleScale) == 264, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, Stats) == 268, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, BestLapStyle) == 320, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, LapStyle) == 324, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, CumulativeStyle) == 408, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, Reserved492) == 492, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, DriftValue1) == 532, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, DriftValue2) == 536, "RacerInfo layout");
static_assert(__builtin_offsetof(RacerInfo, DriftValue3) == 540, "RacerInfo layout");
