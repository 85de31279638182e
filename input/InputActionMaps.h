#pragma once
// The keyboard's action maps (in race, front end, reduced in race, menu
// directions): default tables, working copies and their application.

#include "input/InputDevices.h"

// Entries of a map's default table (scanned up to its end entry).
uint32_t CountActionMapEntries(int map);
// Builds the four action-format templates (start-up).
void BuildActionFormats();
// Copies every map's defaults into its working copy, bound to the keyboard.
void BuildWorkingActionFormats(const InputGuid &keyboard);
// The working entries of a map.
InputAction *GetWorkingActions(int map, uint32_t *count);
// Hands one map's bound keys to the keyboard.
int32_t ApplyKeyboardActionMap(InputDevice *keyboard, int map);
// Binds the key of a finished capture to the keyboard record's capture action.
void BindCapturedKey(InputDeviceRecord *keyboard, uint32_t objId);
