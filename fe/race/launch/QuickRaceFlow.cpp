/*
 * Keeps the flow as a single flag, so creating it twice only returns the package again.
 */
#include "fe/race/launch/QuickRaceFlow.h"

#include "fe/race/launch/QRCarSelectScreen.h"

static bool sFlowExists = false;

bool QuickRaceFlowExists()
{
    return sFlowExists;
}

const char *CreateQuickRaceFlow()
{
    sFlowExists = true;
    return QR_CAR_SELECT_PACKAGE;
}

void DeleteQuickRaceFlow()
{
    sFlowExists = false;
}
