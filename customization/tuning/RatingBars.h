#pragma once
// The shops' rating displays: the three performance bars (acceleration, top speed, handling) of
// the tuned car, the star bar of a ride's visual rating with an optional comparison, and the
// visual rating itself, summed from the rating points of the installed parts.
#include "feng/widgets/FESlider.h"

#include <cstdint>

class RideInfo;
struct FEObject;

enum
{
    PERFORMANCE_BARS = 3,
    RATING_STARS = 10,
    RATING_HALF_STARS = 20,
    VISUAL_RATING_STEPS = 11,
};

enum : uint32_t
{
    RATING_NEUTRAL_COLOUR = 0xFFCAF48Au, // (202, 244, 138, 255)
    RATING_BETTER_COLOUR = 0xFF80FF00u,  // (128, 255, 0, 255)
    RATING_WORSE_COLOUR = 0xFFCF8030u,   // (207, 128, 48, 255)
};

struct PerformanceBars
{
    FESlider Bars[PERFORMANCE_BARS]; // acceleration, top speed, handling
};

// The three sliders on their objects ("accel_backing", "accel_handle", "accel_cur", and the same
// of "top_speed" and "handling") in the screen's package, range 0..1, width 46.0.
void InitPerformanceBars(PerformanceBars *bars, const char *package);
// Each bar keeps its value as the previous one and shows the tuning context's ride's rating.
void UpdatePerformanceBars(PerformanceBars *bars);

// The visual-rating bar: a slider on "vr_base", "vr_slider", "vr_handle", "vr_Beg", "vr_End",
// an optional value text, and ten stars of two halves ("REP_Half_Star_1" .. "_20").
class RatingBar
{
  public:
    RatingBar();
    // Gives the slider base its width back.
    virtual ~RatingBar();
    RatingBar(const RatingBar &) = delete;
    RatingBar &operator=(const RatingBar &) = delete;

    // Binds the slider objects of a package; with stars the slider is 72.0 wide, else 44.0.
    virtual void Init(const char *package, FEObject *text, bool withStars);
    // Binds the twenty half stars.
    void InitStars(const char *package);
    // Prints the value ("%$.2f") and puts the slider at its fractional part.
    void SetValue(float value);
    // Shows the stars of the current value in the neutral colour and, when comparing to a higher
    // value, the halves up to it in the better colour; values above 10 are not drawn.
    virtual void Draw(uint32_t colour);
    void SetColour(uint32_t colour);

    FESlider Slider;
    FEObject *Begin;
    FEObject *End;
    FEObject *Text;
    FEObject *HalfStars[RATING_HALF_STARS];
    float Current;
    float Compared;
    uint8_t Compare;
    uint32_t LastColour;

  private:
    float BaseWidth;
};

// The colour of a comparison: worse below the current value, better above, neutral when equal.
uint32_t GetRatingCompareColour(float current, float compared);

// The visual rating 0..10 of a ride from the rating points of its parts (the override when set).
float GetVisualRating(const RideInfo *ride);
// -1.0 clears the override.
void SetVisualRatingOverride(float value);
// The rating table: the points at which each step 0..10 is reached.
int GetVisualRatingPoints(int step);

// A rating screen shows a ride's visual rating without comparison.
void ShowRideRating(RatingBar *bar, const RideInfo *ride);
// Pops "UI_Menu_Asset_Reputation.fng" when it is active.
void PopReputationPackage();
