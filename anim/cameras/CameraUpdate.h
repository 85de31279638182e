#pragma once
// The per-frame camera update of the views and the obstruction helpers the
// movers share: pushing the eye out of the world's walls, lifting it over
// other cars and re-aiming a camera so its subject keeps its place on screen.
#include "base/bMatrix.h"
#include "base/bVector.h"

class Car;
class CameraMover;
struct WorldCollider;

// The cameras' own world collider (the cars' colliders keep their gathers).
WorldCollider *GetCameraCollider();

// Once a frame after the world step: the first mover of every view places its
// camera; views 1 and 2 stream the track around their cars.
void UpdateCameras();

// Time steps the movers take: the frame's, the world's (0 while halted), and
// the world clock in seconds for the shake.
float CameraFrameStep();
float CameraWorldStep();
float CameraShakeTime();
bool IsCameraGamePaused();

// The player view shake of a view applied to a camera matrix.
void ApplyViewShake(bMatrix4 *matrix, int viewIndex);

// A blocking car's sphere.
struct BlockingCar
{
    float x, y, z;
    float radiusSquared;
};

// Moves the eye of a camera matrix out of the walls (and, with a car, out of
// the car's sphere), keeping the look point where it was on screen; true when
// the sight line was blocked. The look point is the car's when none is given.
bool ConstrainToWorld(CameraMover *mover, bMatrix4 *cameraMatrix, Car *car, const bVector3 *lookPoint);
// Lifts the eye over the cars that block it, keeping the car in place on screen.
void ConstrainToCars(CameraMover *mover, bMatrix4 *cameraMatrix, Car *car, bool trafficOnly);
// The first car whose box holds the eye (skipping the mover's own car and,
// traffic only, every car that is not traffic); null when none.
const BlockingCar *FindBlockingCar(CameraMover *mover, const bVector3 &eye, bool trafficOnly);
// Re-aims a camera matrix from a new eye so that the subject shows at the
// screen position (view x and y over depth) it had; a subject at or behind
// the eye leaves the matrix as it was.
void KeepScreenPosition(bMatrix4 *cameraMatrix, const bVector3 &newEye, const bVector3 &subject,
                        const bVector2 &screen);
// The screen position of a point through a camera matrix; false when it lies
// at or behind the eye.
bool GetViewScreenPosition(const bMatrix4 &cameraMatrix, const bVector3 &point, bVector2 *screen);
// The car's rotation as last drawn (its previous frame's), or its present one
// before it was ever drawn.
const bMatrix4 &GetCarDrawnRotation(const Car *car);
// The eye of a camera matrix.
bVector3 GetMatrixEye(const bMatrix4 &cameraMatrix);
// The up vector of a camera turned about its viewing direction by a roll.
bVector3 RollUpVector(const bVector3 &eye, const bVector3 &look, int roll);
