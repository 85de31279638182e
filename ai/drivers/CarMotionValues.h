#pragma once
// Two readings of a car's motion that the player's driver and steering use:
// the spin value, the car's yaw rate (rad/s, about the vertical axis), and the
// slide value, its sideways speed (m/s, along the side axis of its body).
class Car;

float GetCarSpinValue(const Car *car);
float GetCarSlideValue(const Car *car);
