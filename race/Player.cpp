#include "race/Player.h"

// No players exist until a race creates them.
void UpdatePlayerModes() {}
void UpdatePlayers() {}
