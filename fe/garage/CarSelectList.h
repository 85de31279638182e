#pragma once
// The car list every car-picking screen shares: the cars of a player's garage, one shown at a time
// in the garage and stepped with left and right. A step shows the new entry's texts at once but
// hands its car to the garage only 0.3 s after the last step, so fast stepping loads just the car
// the player stops on.
#include "cars/ride/RideInfo.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FESlider.h"

#include <cstdint>

struct CarTypeInfo;
class GarageCar;
struct FEObject;

enum
{
    CAR_SELECT_HANDOVER_TICKS = 1200, // 0.3 s in 1/4000 s ticks
    CAR_SELECT_MOUSE_PAGE = 3,        // entries a mouse page step moves
    CAR_SELECT_RATING_SLIDERS = 3,
};

// One list entry: a garage car of a player and the ride built from it (on demand when NeedsFill).
class SelectableCar
{
  public:
    SelectableCar(const CarTypeInfo *carType, int32_t slotValue, int32_t carKey, int32_t player, int32_t needsFill);
    // The ride, filled from the player's garage car first when it is still due.
    RideInfo &GetRide();

    SelectableCar *Next = nullptr;
    SelectableCar *Prev = nullptr;
    RideInfo Ride;
    int32_t Player;
    int32_t NeedsFill;
    const CarTypeInfo *CarType;
    int32_t SlotValue;
    int32_t CarKey;
};

// Which garage cars a screen lists (true keeps the car).
typedef bool (*CarSelectFilter)(const GarageCar &car, void *context);

struct CarSelectList
{
    CarSelectList();
    ~CarSelectList();
    CarSelectList(const CarSelectList &) = delete;
    CarSelectList &operator=(const CarSelectList &) = delete;

    // Deletes every entry: count 0, position 1, no current entry, no step pending.
    void Clear();
    void Append(SelectableCar *car);
    // Rebuilds from the player's garage cars whose flags match the mask, in garage order, keeping
    // those the filter passes (all without one). Rides are filled now unless fillLater.
    int Build(int player, uint32_t mask, CarSelectFilter filter, void *context, bool fillLater);
    // Makes the entry of the key current (the first when none has it); false on an empty list.
    bool SelectKey(uint32_t key);
    SelectableCar *First() const { return Head.Next != &Head ? Head.Next : nullptr; }
    // The entry at a 1-based position; null outside the list.
    SelectableCar *At(int position) const;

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

    SelectableCar Head; // sentinel of the intrusive list
    int32_t Count = 0;
    int32_t Position = 1;
    SelectableCar *Current = nullptr;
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
