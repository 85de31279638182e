#pragma once
// The makers of car controllers by kind. The AI registers them at start-up;
// Car::SetController asks the table for the kind it needs.
class Car;
class CarController;

typedef CarController *(*CarControllerMaker)(Car *car);

// One row of the table: a controller kind 0..5 and its maker (null removes it).
struct CarControllerRow
{
    int Kind;
    CarControllerMaker Make;
};

// Registers rows of makers; a later row of a kind replaces an earlier one, and
// rows of kinds outside 0..5 are passed over.
void RegisterCarControllerRows(const CarControllerRow *rows, int count);
// A new controller of the kind for the car; null for an unknown or
// unregistered kind or when the maker fails.
CarController *MakeCarController(int kind, Car *car);
