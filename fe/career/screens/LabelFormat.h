#pragma once
// Prints a text into an object through a language label used as a format ("%s" when the label
// is 0 or missing), as the in-game career dialogs show their titles and sender lines.
#include <cstdint>

void PrintLabelFormat(const char *package, uint32_t object, uint32_t formatLabel, const char *text);
