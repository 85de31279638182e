#pragma once
// What the tyres and the body read of the road surface under a wheel: five of
// the physics values of the track world's surface table. A surface index
// outside the table reads as a neutral 1.0.

// The skid mark's width factor (value 1).
float GetSurfaceSkidWidth(int surface);
// The friction circle's grip-limit factor (value 5).
float GetSurfaceGripLimit(int surface);
// The grip of a sliding tyre (value 6).
float GetSurfaceSlidingGrip(int surface);
// The rolling resistance of a turning wheel (value 7).
float GetSurfaceRollingResistance(int surface);
// The factor on the body's air drag (value 8).
float GetSurfaceDrag(int surface);
// How rough the surface feels: its bump-noise amplitude (value 3); 0 for a
// surface index outside the table.
float GetSurfaceRoughness(int surface);
