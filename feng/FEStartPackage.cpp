/*
 * Keeps one shared pointer to the start package's name, without copying it, and falls back to the
 * default.
 */
#include "feng/FEStartPackage.h"

static const char kDefaultStartPackage[] = "UI_Main.fng";
static const char *sStartPackage = kDefaultStartPackage;

void FEngSetStartPackage(const char *name)
{
    sStartPackage = name != nullptr && name[0] != '\0' ? name : kDefaultStartPackage;
}

const char *FEngGetStartPackage()
{
    return sStartPackage;
}
