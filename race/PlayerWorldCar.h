#pragma once
// The players' cars in the world as the tuning screens reach them: the world holds its human
// cars first, player 0's car first of all.
class Car;

// The world car of player 0 or 1; null while no world exists, for another player, or when the
// world has no car for that player.
Car *GetPlayerWorldCar(int player);
