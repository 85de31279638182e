/*
 * Defines the per-frame dialog update, whose body does nothing.
 */
#include "fe/hud/InGameDialog.h"

void UpdateInGameDialog() {}
