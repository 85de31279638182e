// The fuzz targets build the front end without the language bundles, so the language-cycle key
// finds no language to switch to.
#include "feng/text/LanguageSwitch.h"

LanguageSwitchResult StepLanguage() { return LANGUAGE_SWITCH_UNKNOWN_LANGUAGE; }
