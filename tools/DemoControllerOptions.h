#pragma once
// The demo's controller options package "UI_Options_PC_Controller.fng": the device selector (title
// between two arrows), the grid's templates and eighteen numbered lines (label, backing marker,
// primary and secondary cell), the done button, the scroll bar, the instructions line and the
// menu object whose "FORWARD" ends the screen; and the screen's labels in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

enum
{
    // Numbered lines in the package: the longest grid (the pad's).
    DEMO_CONTROLLER_LINES = 18,
    // "FORWARD" on the menu object, in front-end time units (1200 a second).
    DEMO_CONTROLLER_EXIT_LENGTH = 240,
};

FEngPackageDesc DemoControllerOptionsPackage();
void AddDemoControllerOptionsStrings(LanguageDesc &language, bool german);
