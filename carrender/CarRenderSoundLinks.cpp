/*
 * Keeps a sound callback that defaults to a do-nothing function, so callers need no null test.
 */
#include "carrender/CarRenderSoundLinks.h"

static void PlayNothing(int) {}

CarRenderSoundLinks gCarRenderSoundLinks = {PlayNothing};

void ResetCarRenderSoundLinks() { gCarRenderSoundLinks = CarRenderSoundLinks{PlayNothing}; }
