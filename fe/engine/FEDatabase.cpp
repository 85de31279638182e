/*
 * Defines the one shared database; Init puts game mode to 0.
 */
#include "fe/engine/FEDatabase.h"

FEDatabase TheFEDatabase;

void FEDatabase::Init() { GameMode = 0; }
