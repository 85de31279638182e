/*
 * Creates the disc error screen and, while its mode is nonzero, blocks input to other or unnamed
 * packages.
 */
#include "feng/screens/DiscErrorScreen.h"

#include "feng/FEngine.h"

uint8_t gFEDiscErrorMode;

MenuScreen *CreateDiscErrorScreen(const FEScreenCreateData *data)
{
    return new DiscErrorScreen(data);
}

bool FEDiscErrorBlocksInput(const char *package)
{
    return gFEDiscErrorMode != 0 && (package == nullptr || !FEngIsSamePackageName(package, FE_DISC_ERROR_PACKAGE));
}
