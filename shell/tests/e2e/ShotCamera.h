#pragma once
// The first player view's camera as a shot's log prints it ("camera 1 rows ... fov F screen W H"),
// the test's own projection of world points onto that shot, and the HUD's panels the checks leave
// out.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/DemoHudData.h"
#include "tools/ImageFile.h"

struct ShotCamera
{
    float Matrix[16] = {};  // row by row; a world point p maps to view space as p * M
    int Fov = 0, Width = 0, Height = 0;
};

// Reads the camera from the rest of a shot line; false when the line is not the camera's.
inline bool ReadShotCamera(const char *rest, ShotCamera *out)
{
    float *m = out->Matrix;
    return std::sscanf(rest,
                       "camera 1 rows %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f fov %d screen %d %d", &m[0],
                       &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13],
                       &m[14], &m[15], &out->Fov, &out->Width, &out->Height) == 19;
}

// A car a shot's log prints ("traffic N rows ... box ..." or "racer N rows ... box ... paint R G B"):
// the rotation it is drawn with (rows: forward, side, up), its position, its local box and, for a
// racer, its ride's paint.
struct ShotCar
{
    int Index = 0;
    float Rows[9] = {};
    float Position[3] = {};
    float Min[3] = {}, Max[3] = {};
    int Paint[3] = {-1, -1, -1};
};

// Reads a car of a kind ("traffic" or "racer") from the rest of a shot line; false when the line
// is not such a car's (a racer's without its paint).
inline bool ReadShotCar(const char *rest, const char *kind, ShotCar *out)
{
    char word[16] = "";
    float *r = out->Rows;
    int used = 0;
    if (std::sscanf(rest, "%15s %d rows %f %f %f %f %f %f %f %f %f %f %f %f box %f %f %f %f %f %f%n", word, &out->Index,
                    &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8], &out->Position[0], &out->Position[1],
                    &out->Position[2], &out->Min[0], &out->Min[1], &out->Min[2], &out->Max[0], &out->Max[1],
                    &out->Max[2], &used) != 20 ||
        std::strcmp(word, kind) != 0)
        return false;
    if (std::strcmp(kind, "racer") != 0) return true;
    return std::sscanf(rest + used, " paint %d %d %d", &out->Paint[0], &out->Paint[1], &out->Paint[2]) == 3;
}

// A world point in the camera's view space (its z the depth along the view).
inline void ToViewSpace(const ShotCamera &s, const float p[3], float v[3])
{
    const float *m = s.Matrix;
    for (int i = 0; i < 3; i++) v[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
}

// Where the camera stands in the world: the view transform's rotation undone on its translation.
inline void ShotCameraEye(const ShotCamera &s, float eye[3])
{
    const float *m = s.Matrix;
    for (int i = 0; i < 3; i++) eye[i] = -(m[12] * m[i * 4] + m[13] * m[i * 4 + 1] + m[14] * m[i * 4 + 2]);
}

// The tangent of a 16-bit angle.
inline float ShotTan16(int angle) { return std::tan((float)angle * 6.2831853f / 65536.0f); }

// A world point on the screen of the first player view (pixels from the top left), as the frame
// render's projection for that view places it: its horizontal field of view is the camera's widened
// by 1.1, its vertical one the camera's scaled by the screen's height over width and 1.1 / 0.8695652.
// False behind the camera.
inline bool ProjectToShot(const ShotCamera &s, const float p[3], float *x, float *y, float *depth)
{
    float v[3];
    ToViewSpace(s, p, v);
    if (!(v[2] > 0.1f)) return false;
    const float aspect = (float)s.Height / (float)s.Width * 1.1f / 0.8695652f;
    const float xScale = 1.0f / ShotTan16((int)((float)s.Fov * 1.1f * 0.5f));
    const float yScale = 1.0f / ShotTan16((int)((float)s.Fov * aspect * 0.5f));
    *x = (v[0] * xScale / v[2] + 1.0f) * 0.5f * (float)s.Width;
    *y = (1.0f + v[1] * yScale / v[2]) * 0.5f * (float)s.Height;
    *depth = v[2];
    return true;
}

// The HUD's dark panels: the position and timing panels at the top left, the drift panel, the
// minimap and the tachometer (in 640 x 480 units from the centre, scaled to the screen).
inline bool UnderHud(const ImageData &image, int x, int y)
{
    const float s = image.Width / 640.0f;
    const float fx = x / s - 320.0f, fy = y / s - 240.0f;
    if (fx < -120.0f && fy < 10.0f) return true;
    if (fx > -85.0f && fx < 85.0f && fy < -160.0f) return true;
    const float half = kDemoTachSize * 0.5f;
    if (std::fabs(fx - kDemoTachCentreX) < half && std::fabs(fy - kDemoTachCentreY) < half) return true;
    return std::fabs(fx - kDemoMinimapCentreX) < half && std::fabs(fy - kDemoMinimapCentreY) < half;
}
