/*
 * Places a camera from its world-to-camera matrix, inverting that matrix to find the position.
 */
#include "render/views/Camera.h"

Camera::Camera()
    : Position(0, 0, 0), Forward(0, 0, 1), Velocity(0, 0, 0), NearPlane(0.5f), FarPlane(10000.0f),
      FieldOfView(0x3000), FocusDistance(0.0f), FocusRange(0.0f), LetterboxFraction(0.0f), Time(0.0f)
{
    bIdentity(&Matrix);
}

void Camera::SetCameraMatrix(const bMatrix4 &matrix, float time)
{
    bMatrix4 cameraToWorld;
    bInvertMatrix(&cameraToWorld, matrix);
    const bVector3 position = cameraToWorld.v3.Vec3();
    // Must run before Position and Time are overwritten, as both still describe the last placement
    // here.
    if (time > Time)
        Velocity = (position - Position) * (1.0f / (time - Time));
    Matrix = matrix;
    Position = position;
    Forward = bVector3(matrix(0, 2), matrix(1, 2), matrix(2, 2));
    Time = time;
}
