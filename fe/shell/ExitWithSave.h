#pragma once
// Leaving a group of screens with the profile saved on the way when it needs it: the options
// (saved when the profile is in use and changed, or was taken into use while they were open)
// and the screens that return to the main menu (saved when the profile is marked as needing it).
// The save is the memory-card operation that saves and then switches to the target package.

#define EXIT_MAIN_MENU_PACKAGE "UI_Main.fng"

enum : unsigned
{
    EXIT_SAVE_THEN_SWITCH = 0x0042u,
    EXIT_OPTIONS_SAVE_THEN_SWITCH = 0x2042u,
};

// From the package to the main menu; the profile's save-needed flag is cleared after.
void ReturnToMainMenuWithSave(const char *package);
// From the package to the package the options were opened from (gFEOptionsEntry); the
// profile's snapshot is dropped after. Without a return package the package goes (it was
// opened over the one to come back to).
void LeaveOptionsWithSave(const char *package);
