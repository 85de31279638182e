/*
 * Feeds the numbers of a ride into the front end's slider and star objects. The performance bars
 * look their objects up once and are then refreshed from the tuning context's working ride. For
 * the visual rating, GetVisualRating turns the summed points of the parts into 0..10, SetValue
 * splits that into a text and a slider position, and Draw lights the half stars and updates the
 * slider. Init and InitStars fill the object pointers that Draw uses, so they come first, and
 * SetValue goes before Draw because Draw is where the slider is updated.
 */
#include "customization/tuning/RatingBars.h"

#include "base/StringHash.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/ride/RideInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/tuning/TuningContext.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/FEngine.h"

#include <cmath>
#include <cstdio>

static const float PERFORMANCE_BAR_WIDTH = 46.0f;
static const float RATING_BAR_TEXT_WIDTH = 44.0f;
static const float RATING_BAR_STARS_WIDTH = 72.0f;

// The visual rating table: step n is reached at n x 500 points.
static const int sVisualRatingPoints[VISUAL_RATING_STEPS] = {0, 500, 1000, 1500, 2000, 2500,
                                                             3000, 3500, 4000, 4500, 5000};
// Exactly -1.0 means no override. The value is stored and compared unchanged, so the float
// comparison in GetVisualRating is exact.
static float sVisualRatingOverride = -1.0f;

static FEObject *Find(const char *package, const char *name)
{
    return FEngFindObject(package, FEHashUpper(name));
}

// A bar whose handle's centre runs over the given width from the base's left edge, the current
// (fill) object growing behind it.
static void BindBar(FESlider *bar, FEObject *base, FEObject *handle, FEObject *current, float width)
{
    // With a range of 0..1 and no margin, a value is directly the share of the track: 0.5 on a
    // 46.0 track stands for 23.0.
    bar->Backing = base;
    bar->Handle = handle;
    bar->Fill = current;
    bar->Minimum = 0.0f;
    bar->Maximum = 1.0f;
    bar->Value = bar->Previous = bar->Initial = 0.0f;
    bar->Margin = 0.0f;
    bar->TrackLength = width;
}

void InitPerformanceBars(PerformanceBars *bars, const char *package)
{
    // The rows must keep the order of the ratings array in UpdatePerformanceBars, since both are
    // matched by index alone.
    static const char *const names[PERFORMANCE_BARS][3] = {
        {"accel_backing", "accel_handle", "accel_cur"},
        {"top_speed_backing", "top_speed_handle", "top_speed_cur"},
        {"handling_backing", "handling_handle", "handling_cur"},
    };
    for (int i = 0; i < PERFORMANCE_BARS; i++)
        BindBar(&bars->Bars[i], Find(package, names[i][0]), Find(package, names[i][1]), Find(package, names[i][2]),
                PERFORMANCE_BAR_WIDTH);
}

void UpdatePerformanceBars(PerformanceBars *bars)
{
    // The ratings come from the working ride, not from the car in the world. Live slider edits
    // reach this ride through ApplyLiveToWorkingRide.
    CarPerformance &performance = TheTuningContext.WorkingRide.GetPerformance();
    const float ratings[PERFORMANCE_BARS] = {performance.GetAccelerationRating(), performance.GetTopSpeedRating(),
                                             performance.GetHandlingRating()};
    for (int i = 0; i < PERFORMANCE_BARS; i++)
    {
        bars->Bars[i].SetValue(ratings[i]);
        bars->Bars[i].Update();
    }
}

RatingBar::RatingBar()
    : Begin(nullptr), End(nullptr), Text(nullptr), Current(0.0f), Compared(0.0f), Compare(0),
      LastColour(RATING_NEUTRAL_COLOUR), BaseWidth(0.0f)
{
    for (FEObject *&half : HalfStars)
        half = nullptr;
}

RatingBar::~RatingBar()
{
    // Backing is set by Init, so a bar that was never bound has no width to give back.
    if (Slider.Backing != nullptr)
        FEngSetObjectWidth(Slider.Backing, BaseWidth);
}

void RatingBar::Init(const char *package, FEObject *text, bool withStars)
{
    FEObject *base = Find(package, "vr_base");
    float height;
    // BaseWidth is what the destructor writes back, so it has to hold the width the base had when
    // it was bound.
    FEngGetObjectSize(base, &BaseWidth, &height);
    BindBar(&Slider, base, Find(package, "vr_handle"), Find(package, "vr_slider"),
            withStars ? RATING_BAR_STARS_WIDTH : RATING_BAR_TEXT_WIDTH);
    Begin = Find(package, "vr_Beg");
    End = Find(package, "vr_End");
    Text = text;
    Current = Compared = 0.0f;
    Compare = 0;
}

void RatingBar::InitStars(const char *package)
{
    for (int i = 0; i < RATING_HALF_STARS; i++)
    {
        char name[32];
        // The object names count from 1 and the array from 0: HalfStars[0] is "REP_Half_Star_1"
        // and HalfStars[19] is "REP_Half_Star_20".
        snprintf(name, sizeof(name), "REP_Half_Star_%d", i + 1);
        HalfStars[i] = FEngFindObject(package, FEHashUpper(name));
    }
}

void RatingBar::SetValue(float value)
{
    FEngPrintfObject(Text, "%$.2f", value);
    // The slider shows the progress within the current star: 3.75 puts it at 0.75, while a whole
    // value such as 4.0 puts it back at 0.
    Slider.SetValue(value - std::floor(value));
}

void RatingBar::SetColour(uint32_t colour)
{
    LastColour = colour;
    FEngSetObjectColor(Slider.Backing, colour);
    FEngSetObjectColor(Slider.Handle, colour);
    FEngSetObjectColor(Slider.Fill, colour);
}

// Half star j (1..20) belongs to a value that reaches j / 2.
static int HalvesOf(float value)
{
    // Rounds down to whole halves, so 3.75 gives 7.5 and then 7. The clamp to 0..20 keeps the
    // result usable as a bound for indexing HalfStars.
    const int halves = (int)std::floor(value * 2.0f);
    return halves < 0 ? 0 : (halves > RATING_HALF_STARS ? RATING_HALF_STARS : halves);
}

void RatingBar::Draw(uint32_t colour)
{
    const float b = Current;
    const float c = Compared;
    // This returns before anything is hidden, so the previous picture stays. Compared is tested
    // even when Compare is 0 and must therefore stay within 10 as well.
    if (b > 10.0f || c > 10.0f)
        return;
    // Hiding all halves first clears those left from a higher value drawn earlier.
    for (FEObject *half : HalfStars)
        FEngHideObject(half);
    const int neutral = HalvesOf(b);
    uint32_t last = RATING_NEUTRAL_COLOUR;
    for (int j = 0; j < neutral; j++)
    {
        FEngShowObject(HalfStars[j]);
        FEngSetObjectColor(HalfStars[j], RATING_NEUTRAL_COLOUR);
    }
    // With 3.5 against 5.0 the halves 0..6 are neutral and 7..9 take the given colour. With 3.5
    // against 3.7 both give 7 halves, so no star is added and the bar stays neutral too. A lower
    // compared value changes nothing here.
    if (Compare && c > b)
    {
        for (int j = neutral; j < HalvesOf(c); j++)
        {
            FEngShowObject(HalfStars[j]);
            FEngSetObjectColor(HalfStars[j], colour);
            last = colour;
        }
    }
    SetColour(last);
    FEngSetObjectColor(Begin, last);
    FEngSetObjectColor(End, last);
    Slider.Update();
}

uint32_t GetRatingCompareColour(float current, float compared)
{
    if (compared < current)
        return RATING_WORSE_COLOUR;
    if (compared > current)
        return RATING_BETTER_COLOUR;
    return RATING_NEUTRAL_COLOUR;
}

int GetVisualRatingPoints(int step)
{
    // A step outside the table gives 0, which is also the answer for step 0.
    return step >= 0 && step < VISUAL_RATING_STEPS ? sVisualRatingPoints[step] : 0;
}

void SetVisualRatingOverride(float value)
{
    sVisualRatingOverride = value;
}

// The slots the rating leaves out: vinyl colours 78..92 (slot 77 counts), the rear wheel, and on
// a wide body the bumpers and the skirt.
static bool IsLeftOut(int slot, bool widebody)
{
    if (slot >= 78 && slot <= CARSLOT_VINYL_COLOUR3_3)
        return true;
    if (slot == CARSLOT_REAR_WHEEL)
        return true;
    return widebody && (slot == CARSLOT_FRONT_BUMPER || slot == CARSLOT_REAR_BUMPER || slot == CARSLOT_SKIRT);
}

float GetVisualRating(const RideInfo *ride)
{
    // The override comes before the null check, so it applies even without a ride, and it is
    // returned without a clamp to 0..10.
    if (sVisualRatingOverride != -1.0f)
        return sVisualRatingOverride;
    if (ride == nullptr)
        return 0.0f;
    const CarPart *body = ride->GetPart(CARSLOT_WIDE_BODY);
    // A wide body counts from upgrade level 1; a part of level 0 in that slot leaves the bumpers
    // and the skirt in the sum.
    const bool widebody = body != nullptr && body->GetUpgradeLevel() >= 1;
    int sum = 0;
    for (int slot = 0; slot < CAR_SLOT_COUNT; slot++)
    {
        const CarPart *part = ride->GetPart(slot);
        if (part != nullptr && !IsLeftOut(slot, widebody))
            sum += gCustomizationLinks.GetPartRatingValue(ride->GetCarType(), slot, part);
    }
    // Sums at or past the last step are capped at 10, the highest value Draw still accepts.
    if (sum >= sVisualRatingPoints[VISUAL_RATING_STEPS - 1])
        return 10.0f;
    for (int n = 1; n < VISUAL_RATING_STEPS; n++)
    {
        const int low = sVisualRatingPoints[n - 1];
        const int high = sVisualRatingPoints[n];
        // Both ends belong to a step, which does no harm: 500 ends the first step as 0 + 500/500 =
        // 1.0, the same value the second would start with. A negative sum fits no step and falls
        // through to 0.
        if (sum < low || sum > high)
            continue;
        if (high == low)
            return 0.0f;
        // Whole steps plus the share of the next one: 1250 points lie between 1000 and 1500 at n =
        // 3, giving 2 + 250/500 = 2.5.
        return (float)(n - 1) + (float)(sum - low) / (float)(high - low);
    }
    return 0.0f;
}

void ShowRideRating(RatingBar *bar, const RideInfo *ride)
{
    if (bar == nullptr)
        return;
    bar->Compare = 0;
    // Draw reads the stars from Current and not from the slider, so both have to be given the same
    // rating.
    bar->Current = GetVisualRating(ride);
    bar->SetValue(bar->Current);
    bar->Draw(RATING_NEUTRAL_COLOUR);
}

void PopReputationPackage()
{
    static const char *const package = "UI_Menu_Asset_Reputation.fng";
    if (FEngIsPackageActive(package))
        FEngPopPackage(package);
}
