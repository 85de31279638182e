/*
 * Steps through a list of cars and shows the current one: its images, ratings and scroll bar can
 * follow at once, while the car itself reaches the garage after a delay. BindImages comes first,
 * since without its package no arrow blinks and no logo is set. Step only moves the list;
 * RecordStep starts the delay, and UpdateHandOver, polled each frame, ends it. The free functions
 * do the same display work for a ride or car type given directly, without a list.
 */
#include "fe/garage/CarSelectList.h"

#include "cars/parts/CarTypeInfo.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

static const char *const kSliderObjects[CAR_SELECT_RATING_SLIDERS][3] = {
    {"accel_backing", "accel_handle", "accel_cur"},
    {"top_speed_backing", "top_speed_handle", "top_speed_cur"},
    {"handling_backing", "handling_handle", "handling_cur"},
};

ProfileDatabase &GetCarListProfiles()
{
    return TheFEDatabase;
}

void CarSelectList::Clear()
{
    SelectableCarList::Clear();
    StepPending = 0;
}

int CarSelectList::Build(int player, uint32_t mask, CarSelectFilter filter, void *context, bool fillLater)
{
    // A step left pending would hand over the new list's current car as if the player had stepped
    // to it.
    StepPending = 0;
    return SelectableCarList::Build(player, mask, filter, context, fillLater);
}

bool CarSelectList::Step(uint32_t padMessage)
{
    const int direction = padMessage == FE_PAD_LEFT ? -1 : (padMessage == FE_PAD_RIGHT ? 1 : 0);
    if (direction == 0 || !Move(direction)) return false;
    // Reached only after a successful move, so no arrow blinks at either end of the list.
    if (Package != nullptr)
        FEngSetScriptByName(Package, direction < 0 ? "ScrollBar_Arrow_1" : "ScrollBar_Arrow_2", "Blink", true);
    return true;
}

void CarSelectList::RecordStep()
{
    // Each call restarts the wait: steps at ticks 0 and 800 hand the car over at tick 2000, not
    // 1200.
    StepTicks = TheFrameClock.RealTime4000;
    StepPending = 1;
}

bool CarSelectList::UpdateHandOver()
{
    if (StepPending == 0) return false;
    // Timer ticks x 0.00025 >= 0.3, in whole ticks.
    if (TheFrameClock.RealTime4000 - StepTicks < CAR_SELECT_HANDOVER_TICKS) return false;
    // Cleared before the check for a current entry, so a list without one drops the wait instead
    // of testing it again each frame.
    StepPending = 0;
    if (Current == nullptr) return false;
    SetGarageCar(&Current->GetRide(), 1, 0);
    return true;
}

void CarSelectList::BindImages(const char *package)
{
    Package = package;
    Logo = FEngFindImageByName(package, "ManufacturerLogo");
    Badge = FEngFindImageByName(package, "CarBadge");
}

void CarSelectList::InitRatingSliders(const char *package)
{
    BindCarRatingSliders(Sliders, package);
}

void CarSelectList::UpdateRatingSliders()
{
    if (Current == nullptr) return;
    ShowCarRatings(Sliders, Current->GetRide());
}

void CarSelectList::ShowLogos() const
{
    if (Current == nullptr || Current->CarType == nullptr) return;
    const int type = Current->GetRide().GetCarType();
    if (Package == nullptr) return;
    // The pointers from BindImages only tell whether the package has the image; the texture itself
    // is set by name.
    if (Logo != nullptr)
        FEngSetImageTexture(Package, "ManufacturerLogo", CarSelectTextureOrPlaceholder(GetCarSelectLogoHash(type, true)));
    if (Badge != nullptr)
        FEngSetImageTexture(Package, "CarBadge", CarSelectTextureOrPlaceholder(GetCarSelectLogoHash(type, false)));
}

void BindCarRatingSliders(FESlider (&sliders)[CAR_SELECT_RATING_SLIDERS], const char *package)
{
    for (int i = 0; i < CAR_SELECT_RATING_SLIDERS; i++)
    {
        FESliderDesc desc;
        desc.Package = package;
        desc.Backing = kSliderObjects[i][0];
        desc.Handle = kSliderObjects[i][1];
        desc.Fill = kSliderObjects[i][2];
        // ShowCarRatings passes the ratings on unscaled, so they have to fit this range of 0 to 1.
        desc.Minimum = 0.0f;
        desc.Maximum = 1.0f;
        desc.Value = 0.0f;
        desc.Step = 0.0f;
        desc.Margin = 46.0f;
        sliders[i].Bind(desc, false);
    }
}

void ShowCarRatings(FESlider (&sliders)[CAR_SELECT_RATING_SLIDERS], RideInfo &ride)
{
    CarPerformance &performance = ride.GetPerformance();
    // The order must match the rows of kSliderObjects, because the index alone ties a rating to
    // its bar.
    const float ratings[CAR_SELECT_RATING_SLIDERS] = {performance.GetAccelerationRating(),
                                                      performance.GetTopSpeedRating(), performance.GetHandlingRating()};
    for (int i = 0; i < CAR_SELECT_RATING_SLIDERS; i++)
    {
        sliders[i].SetValue(ratings[i]);
        sliders[i].Update();
    }
}

void ShowCarSelectLogos(const char *package, int carTypeIndex)
{
    FEngSetImageTexture(package, "ManufacturerLogo", CarSelectTextureOrPlaceholder(GetCarSelectLogoHash(carTypeIndex, true)));
    FEngSetImageTexture(package, "CarBadge", CarSelectTextureOrPlaceholder(GetCarSelectLogoHash(carTypeIndex, false)));
}

void CarSelectList::UpdateScrollBar()
{
    // Position counts from 1: with 5 cars the first arrow shows from position 2 and the second up
    // to position 4. An empty list, at position 1 of 0, shows neither.
    ScrollBar.Update(1, Count, Position);
    SetPairedObjectVisible(&ScrollBar, 1, Position > 1);
    SetPairedObjectVisible(&ScrollBar, 2, Position < Count);
}

uint32_t CarSelectMouseStep(int scrollResult, int *times)
{
    *times = 0;
    switch (scrollResult)
    {
    case FE_SCROLL_FORWARD:
        *times = 1;
        return FE_PAD_RIGHT;
    case FE_SCROLL_BACK:
        *times = 1;
        return FE_PAD_LEFT;
    case FE_SCROLL_PAGE_BACK:
        *times = CAR_SELECT_MOUSE_PAGE;
        return FE_PAD_LEFT;
    case FE_SCROLL_PAGE_FORWARD:
        *times = CAR_SELECT_MOUSE_PAGE;
        return FE_PAD_RIGHT;
    // The count stays 0 along with the message, so a caller that loops on it makes no step.
    default:
        return 0;
    }
}

void ShowCarSelectRide(const RideInfo &ride)
{
    SetGarageCar(&ride, 1, 0);
}

void BuildCarSelectStockRide(int carTypeIndex, RideInfo *ride)
{
    ride->Init(carTypeIndex, 1, 0, 0);
    ride->SetStockParts(false);
    ride->SetDummySkin(1);
    ride->ClearVinyls();
}

bool IsCarSelectFixedClass(const CarTypeInfo *carType)
{
    // A null type counts as not fixed.
    return carType != nullptr && carType->FixedClass != 0;
}
