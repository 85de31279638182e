// The lobby client's calls that the rest of the game makes.
#pragma once

// Leaves online play (the garage calls it before tuning when online); with
// force the connection is dropped without the goodbye exchange.
void LobbyShutdown(bool force);
