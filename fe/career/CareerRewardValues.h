#pragma once
// STAND-IN: the career save data's two values that the post-race rewards screen shows. The career
// keeps neither yet (nothing says which they are), so both read 0 until its save data holds them.
#include <cstdint>

struct CareerRewardValues
{
    float First;      // shown to the nearest integer
    int32_t Second;
};

CareerRewardValues GetCareerRewardValues();
