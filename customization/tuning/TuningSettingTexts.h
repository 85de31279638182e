#pragma once
// The texts and values of the tuning settings as the tuning screens show and edit them: each
// setting's label, unit label and help, the step of its slider, and edits of the live settings
// in display units.
#include <cstdint>

// One label per setting 0..24 (the six gears have consecutive labels); 0 for others.
uint32_t GetSettingLabel(int setting);
// The unit label of settings 3, 7, 10, 17, 23 and 24 (metric or imperial); 0 for others.
uint32_t GetSettingUnitLabel(int setting, bool metric);
// The help of settings 0..22 (front and rear share, the gears share, grip and downforce pairs
// share); 0 for others.
uint32_t GetSettingHelp(int setting);

// Sets a live setting (point -1 meaning 0) in display units when the setting is available.
void SetSettingValue(int setting, float value, int point);
// A thirtieth of the setting's display range; 0 when it is not available or nothing is bound.
float GetSettingStep(int setting);
// Whether some setting of a tuning menu category 0..6 is available on the live car.
bool IsTuningCategoryAvailable(int category);
// The settings of a category: first and last (-1, -1 outside 0..6).
void GetTuningCategorySettings(int category, int *first, int *last);
