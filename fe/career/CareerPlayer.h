#pragma once
// The career's player: the first local player and its car, as the career's steps reach them.

struct Car;
struct Player;

// The first player; null when no player is in the race.
Player *GetCareerPlayer();
// The first player's car; null without a player or a car.
Car *GetCareerPlayerCar();
// The id of the first player's car; 0 without one.
int GetCareerPlayerCarId();
// The race coordinator is told that a career result is pending (its message with the player
// car's id); nothing without a coordinator.
void QueueCareerResultMessage();
