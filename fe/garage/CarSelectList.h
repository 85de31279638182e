#pragma once
// The car list every car-picking screen shares: the cars of a player's garage, one shown at a time
// in the garage and stepped with left and right. A step shows the new entry's texts at once but
// hands its car to the garage only 0.3 s after the last step, so fast stepping loads just the car
// the player stops on.
#include "fe/garage/SelectableCarList.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FESlider.h"

#include <cstdint>

struct CarTypeInfo;
struct FEObject;

enum
{
    CAR_SELECT_HANDOVER_TICKS = 1200, // 0.3 s in 1/4000 s ticks
    CAR_SELECT_MOUSE_PAGE = 3,        // entries a mouse page step moves
    CAR_SELECT_RATING_SLIDERS = 3,
};

struct CarSelectList : SelectableCarList
{
    CarSelectList() = default;
    CarSelectList(const CarSelectList &) = delete;
    CarSelectList &operator=(const CarSelectList &) = delete;

    // Deletes every entry (count 0, position 1, no current entry) and any step pending.
    void Clear();
    // Rebuilds the entries (SelectableCarList::Build); a step pending is dropped.
    int Build(int player, uint32_t mask, CarSelectFilter filter, void *context, bool fillLater);

    // PAD_LEFT / PAD_RIGHT within the list (no wrap): blinks the arrow of the direction and
    // moves the current entry; false at either end or for other messages.
    bool Step(uint32_t padMessage);
    // Remembers when the last step happened; the garage gets the car once 0.3 s have passed.
    void RecordStep();
    // The per-frame check of the delayed hand-over: the current ride goes to player 0's garage
    // (display type 1) once the time has passed; true when it did.
    bool UpdateHandOver();
    bool IsHandOverPending() const { return StepPending != 0; }

    // The images and sliders of the screen's package.
    void BindImages(const char *package);
    void InitRatingSliders(const char *package);
    void UpdateRatingSliders();
    // The logo and badge of the current entry; the placeholder where no texture is loaded.
    void ShowLogos() const;
    // The scroll bar with the position and count; the first arrow hidden on the first entry, the
    // second on the last.
    void UpdateScrollBar();

    int32_t StepTicks = 0;
    uint8_t StepPending = 0;
    const char *Package = nullptr;
    FEScrollBar ScrollBar;
    FEObject *Logo = nullptr;
    FEObject *Badge = nullptr;
    FESlider Sliders[CAR_SELECT_RATING_SLIDERS];
};

// The pad message a mouse step of the list's scroll bar stands for, and how many times: +1 right
// once, -1 left once, +10 left three times, -10 right three times; 0 for other values.
uint32_t CarSelectMouseStep(int scrollResult, int *times);

// Shows a ride in player 0's garage at once (display type 1): the first entry of a new list and
// a car whose type has a fixed class.
void ShowCarSelectRide(const RideInfo &ride);
// A stock ride of a car type as the fixed-class cars are shown: stock parts and paint, dummy
// skin 1, no vinyls.
void BuildCarSelectStockRide(int carTypeIndex, RideInfo *ride);
// Whether the car type's class is fixed (such cars show at once instead of after the delay).
bool IsCarSelectFixedClass(const CarTypeInfo *carType);

// The three rating bars of a car-picking package ("accel", "top_speed" and "handling", each with
// its "_backing", "_handle" and "_cur" objects), and a ride's acceleration, top speed and handling
// ratings shown on them.
void BindCarRatingSliders(FESlider (&sliders)[CAR_SELECT_RATING_SLIDERS], const char *package);
void ShowCarRatings(FESlider (&sliders)[CAR_SELECT_RATING_SLIDERS], RideInfo &ride);
// The manufacturer logo and badge of a car type on the package's "ManufacturerLogo" and
// "CarBadge" images; the placeholder where no texture is loaded.
void ShowCarSelectLogos(const char *package, int carTypeIndex);
