#pragma once
// The car controllers by kind, registered with the race's controller table
// at start-up.

// Registers the makers of the six controller kinds: null, the player's, drag,
// race car, traffic and online.
void RegisterCarControllers();
