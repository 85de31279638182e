#pragma once
// The players' cars in the world as the tuning screens reach them: the car that the world made
// for a human player's driver of the race parameters.
class Car;

// The world car of player 0 or 1; null while no world exists, for another player, or when the
// world has no car for that player's driver.
Car *GetPlayerWorldCar(int player);
