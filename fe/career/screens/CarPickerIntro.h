#pragma once
// The opening of the career's car pickers (the dealership and the crib's car select): the menu
// dims under a one-button introduction, and when it is closed the step arrows come up and the
// menu is given back.
#include <cstdint>

enum : uint32_t
{
    CAR_PICKER_MSG_INTRO_CLOSED = 0x2101DCC5u,
};

void ShowCarPickerIntro(const char *package);
void OnCarPickerIntroClosed(const char *package);
