/*
 * Defines the single shared hook table, zero-initialised so its entry starts unset.
 */
#include "feng/FrontEndServiceLinks.h"

FrontEndServiceLinks gFrontEndServiceLinks = {};

void ResetFrontEndServiceLinks() { gFrontEndServiceLinks = {}; }
