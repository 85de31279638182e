/*
 * Brackets a car picker's introduction. ShowCarPickerIntro dims the menu and raises a dialog whose
 * button sends CAR_PICKER_MSG_INTRO_CLOSED; OnCarPickerIntroClosed is the counterpart for that
 * message and undoes the dimming after starting the arrows' scripts.
 */
#include "fe/career/screens/CarPickerIntro.h"

#include "feng/FEMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"

static const char kLargeDialog[] = "GenericDialog_LARGE.fng";
static const uint32_t kIntroButton = 0xDE02CF84u, kIntroLabel = 0x4477BAF9u;
static const uint32_t kArrowRight = 0x26F1F64Cu, kArrowPulse = 0xDF422345u;

void ShowCarPickerIntro(const char *package)
{
    FEngSetScript(package, FE_OBJECT_MENU_FORWARD, "DIM", true);
    ShowDialogOneButtonNoBackLang(package, kLargeDialog, kIntroButton, CAR_PICKER_MSG_INTRO_CLOSED, kIntroLabel);
}

void OnCarPickerIntroClosed(const char *package)
{
    FEngShow(package, kArrowRight);
    FEngSetScript(package, kArrowRight, "Static", true);
    FEngShow(package, kArrowPulse);
    FEngSetScript(package, kArrowPulse, "Animate", true);
    FEngSetScript(package, FE_OBJECT_MENU_FORWARD, "UNDIM", true);
}
