#pragma once
// The makers of car controllers by kind. The AI registers them at start-up;
// Car::SetController asks the table for the kind it needs.
class Car;
class CarController;

typedef CarController *(*CarControllerMaker)(Car *car);

// Registers (or with null removes) the maker of a controller kind 0..5.
void RegisterCarController(int kind, CarControllerMaker maker);
// A new controller of the kind for the car; null for an unknown or
// unregistered kind or when the maker fails.
CarController *MakeCarController(int kind, Car *car);
