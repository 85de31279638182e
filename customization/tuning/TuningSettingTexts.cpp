/*
 * Maps setting numbers to language hashes and reads or edits the live settings held by
 * TheTuningContext. The text lookups work from the number alone, while steps, edits and
 * availability need bound live settings and give 0, nothing or false without them. Menu categories
 * are ranges of setting numbers, and a category counts as available through its settings.
 */
#include "customization/tuning/TuningSettingTexts.h"

#include "base/FEHashFormat.h"
#include "customization/tuning/TuningContext.h"
#include "performance/TuningSettings.h"

enum
{
    SETTING_STEPS = 30,
};

// The language keys of the settings are those of the front-end data: "TUNING_SETTING_<n>", the
// gears from "TUNING_GEAR" on, "TUNING_UNIT_<n>_METRIC" / "_IMPERIAL" and "TUNING_HELP_<n>".
uint32_t GetSettingLabel(int setting)
{
    if (setting < 0 || setting >= TUNING_SETTING_COUNT)
        return 0;
    // Gears count up from one hash instead of having a key each: setting 12, the third gear, gives
    // the hash of "TUNING_GEAR" plus 2.
    if (setting >= TUNING_SETTING_GEAR_1 && setting <= TUNING_SETTING_GEAR_6)
        return FEHashFormat("TUNING_GEAR") + (uint32_t)(setting - TUNING_SETTING_GEAR_1);
    return FEHashFormat("TUNING_SETTING_%d", setting);
}

uint32_t GetSettingUnitLabel(int setting, bool metric)
{
    switch (setting)
    {
    case TUNING_SETTING_FRONT_LOWERING:
    case TUNING_SETTING_REAR_LOWERING:
    case TUNING_SETTING_GEAR_1:
    case TUNING_SETTING_NITROUS_TORQUE:
    case TUNING_SETTING_TORQUE_CURVE:
    case TUNING_SETTING_TURBO_CURVE:
        return FEHashFormat(metric ? "TUNING_UNIT_%d_METRIC" : "TUNING_UNIT_%d_IMPERIAL", setting);
    default:
        return 0;
    }
}

uint32_t GetSettingHelp(int setting)
{
    if (setting < 0 || setting > TUNING_SETTING_REAR_DOWNFORCE)
        return 0;
    int shared = setting;
    // Settings 4..7 fold onto 0..3, so rear lowering (7) asks for "TUNING_HELP_3".
    if (setting >= TUNING_SETTING_REAR_SPRING && setting <= TUNING_SETTING_REAR_LOWERING)
        shared = setting - 4; // the rear suspension shares the front's help
    else if (setting >= TUNING_SETTING_GEAR_1 && setting <= TUNING_SETTING_GEAR_6)
        shared = TUNING_SETTING_GEAR_1;
    else if (setting == TUNING_SETTING_REAR_GRIP)
        shared = TUNING_SETTING_FRONT_GRIP;
    else if (setting == TUNING_SETTING_REAR_DOWNFORCE)
        shared = TUNING_SETTING_FRONT_DOWNFORCE;
    return FEHashFormat("TUNING_HELP_%d", shared);
}

static CarTuningSettings *Live()
{
    return TheTuningContext.LiveSettings;
}

void SetSettingValue(int setting, float value, int point)
{
    CarTuningSettings *live = Live();
    if (live == nullptr || !live->IsSettingAvailable(setting))
        return;
    live->SetValue(value, setting, point < 0 ? 0 : point, true);
}

float GetSettingStep(int setting)
{
    const CarTuningSettings *live = Live();
    if (live == nullptr || !live->IsSettingAvailable(setting))
        return 0.0f;
    float lower, upper;
    // The range is taken at point 0, so a curve setting has one step for all its points. A range
    // of 0 to 60 gives 2.
    live->GetDisplayRange(setting, &lower, &upper, 0, true);
    return (upper - lower) / (float)SETTING_STEPS;
}

void GetTuningCategorySettings(int category, int *first, int *last)
{
    // Both ends are inclusive. Rows follow the menu's category order, not the setting order:
    // category 2 holds 21 and 22, category 6 holds 16 and 17.
    static const int ranges[TUNING_CATEGORIES][2] = {
        {0, 8}, {9, 15}, {21, 22}, {18, 20}, {23, 23}, {24, 24}, {16, 17},
    };
    if (category < 0 || category >= TUNING_CATEGORIES)
    {
        *first = *last = -1;
        return;
    }
    *first = ranges[category][0];
    *last = ranges[category][1];
}

bool IsTuningCategoryAvailable(int category)
{
    const CarTuningSettings *live = Live();
    int first, last;
    GetTuningCategorySettings(category, &first, &last);
    // A negative first setting marks a category outside the table.
    if (live == nullptr || first < 0)
        return false;
    for (int setting = first; setting <= last; setting++)
    {
        if (live->IsSettingAvailable(setting))
            return true;
    }
    return false;
}
