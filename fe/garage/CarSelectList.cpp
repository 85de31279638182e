#include "fe/garage/CarSelectList.h"

#include "cars/garage/PlayerGarage.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEDatabase.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

#include <cstring>

static const char *const kSliderObjects[CAR_SELECT_RATING_SLIDERS][3] = {
    {"accel_backing", "accel_handle", "accel_cur"},
    {"top_speed_backing", "top_speed_handle", "top_speed_cur"},
    {"handling_backing", "handling_handle", "handling_cur"},
};

SelectableCar::SelectableCar(const CarTypeInfo *carType, int32_t slotValue, int32_t carKey, int32_t player,
                             int32_t needsFill)
    : Player(player), NeedsFill(needsFill), CarType(carType), SlotValue(slotValue), CarKey(carKey)
{
    Ride.Init(-1, 1, 0, 0);
}

RideInfo &SelectableCar::GetRide()
{
    if (NeedsFill != 0 && (Player == 0 || Player == 1))
    {
        GarageCar *car = TheFEDatabase.Profiles[Player].Garage.FindCar((uint32_t)CarKey);
        if (car != nullptr) car->BuildRide(Player, &Ride, 0);
        NeedsFill = 0;
    }
    return Ride;
}

CarSelectList::CarSelectList() : Head(nullptr, 0, 0, 0, 0)
{
    Head.Next = &Head;
    Head.Prev = &Head;
}

CarSelectList::~CarSelectList()
{
    Clear();
}

void CarSelectList::Clear()
{
    SelectableCar *car = Head.Next;
    while (car != &Head)
    {
        SelectableCar *next = car->Next;
        delete car;
        car = next;
    }
    Head.Next = &Head;
    Head.Prev = &Head;
    Count = 0;
    Position = 1;
    Current = nullptr;
    StepPending = 0;
}

void CarSelectList::Append(SelectableCar *car)
{
    car->Prev = Head.Prev;
    car->Next = &Head;
    Head.Prev->Next = car;
    Head.Prev = car;
    Count++;
}

int CarSelectList::Build(int player, uint32_t mask, CarSelectFilter filter, void *context, bool fillLater)
{
    Clear();
    if (player != 0 && player != 1) return 0;
    const PlayerGarage &garage = TheFEDatabase.Profiles[player].Garage;
    for (GarageCar *car = garage.GetNextCar(mask, nullptr); car != nullptr; car = garage.GetNextCar(mask, car))
    {
        if (filter != nullptr && !filter(*car, context)) continue;
        const int type = car->GetCarTypeIndex();
        const CarTypeInfo *carType = type >= 0 && type < CAR_TYPE_COUNT ? GetCarTypeInfoByIndex(type) : nullptr;
        // The slot value is the record's word after its key, kept as its bits.
        int32_t slotValue = 0;
        std::memcpy(&slotValue, &car->PerformanceIndex, sizeof(slotValue));
        SelectableCar *entry = new SelectableCar(carType, slotValue, (int32_t)car->Key, player, 1);
        if (!fillLater) entry->GetRide();
        Append(entry);
    }
    Current = First();
    Position = 1;
    return Count;
}

bool CarSelectList::SelectKey(uint32_t key)
{
    int position = 1;
    for (SelectableCar *car = First(); car != nullptr && car != &Head; car = car->Next, position++)
        if ((uint32_t)car->CarKey == key)
        {
            Current = car;
            Position = position;
            return true;
        }
    Current = First();
    Position = 1;
    return Current != nullptr;
}

SelectableCar *CarSelectList::At(int position) const
{
    if (position < 1 || position > Count) return nullptr;
    SelectableCar *car = Head.Next;
    for (int i = 1; i < position && car != &Head; i++) car = car->Next;
    return car != &Head ? car : nullptr;
}

bool CarSelectList::Step(uint32_t padMessage)
{
    if (Current == nullptr) return false;
    if (padMessage == FE_PAD_LEFT && Current->Prev != &Head)
    {
        if (Package != nullptr) FEngSetScriptByName(Package, "ScrollBar_Arrow_1", "Blink", true);
        Current = Current->Prev;
        Position--;
        return true;
    }
    if (padMessage == FE_PAD_RIGHT && Current->Next != &Head)
    {
        if (Package != nullptr) FEngSetScriptByName(Package, "ScrollBar_Arrow_2", "Blink", true);
        Current = Current->Next;
        Position++;
        return true;
    }
    return false;
}

void CarSelectList::RecordStep()
{
    StepTicks = TheFrameClock.RealTime4000;
    StepPending = 1;
}

bool CarSelectList::UpdateHandOver()
{
    if (StepPending == 0) return false;
    // Timer ticks x 0.00025 >= 0.3, in whole ticks.
    if (TheFrameClock.RealTime4000 - StepTicks < CAR_SELECT_HANDOVER_TICKS) return false;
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
    for (int i = 0; i < CAR_SELECT_RATING_SLIDERS; i++)
    {
        FESliderDesc desc;
        desc.Package = package;
        desc.Backing = kSliderObjects[i][0];
        desc.Handle = kSliderObjects[i][1];
        desc.Fill = kSliderObjects[i][2];
        desc.Minimum = 0.0f;
        desc.Maximum = 1.0f;
        desc.Value = 0.0f;
        desc.Step = 0.0f;
        desc.Margin = 46.0f;
        Sliders[i].Bind(desc, false);
    }
}

void CarSelectList::UpdateRatingSliders()
{
    if (Current == nullptr) return;
    CarPerformance &performance = Current->GetRide().GetPerformance();
    const float ratings[CAR_SELECT_RATING_SLIDERS] = {performance.GetAccelerationRating(),
                                                      performance.GetTopSpeedRating(), performance.GetHandlingRating()};
    for (int i = 0; i < CAR_SELECT_RATING_SLIDERS; i++)
    {
        Sliders[i].SetValue(ratings[i]);
        Sliders[i].Update();
    }
}

void CarSelectList::ShowLogos() const
{
    if (Current == nullptr || Current->CarType == nullptr) return;
    const int type = Current->GetRide().GetCarType();
    if (Package == nullptr) return;
    if (Logo != nullptr)
        FEngSetImageTexture(Package, "ManufacturerLogo", CarSelectTextureOrPlaceholder(GetCarSelectLogoHash(type, true)));
    if (Badge != nullptr)
        FEngSetImageTexture(Package, "CarBadge", CarSelectTextureOrPlaceholder(GetCarSelectLogoHash(type, false)));
}

void CarSelectList::UpdateScrollBar()
{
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
    return carType != nullptr && carType->FixedClass != 0;
}
