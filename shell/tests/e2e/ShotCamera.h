#pragma once
// The first player view's camera as a shot's log prints it ("camera 1 rows ... fov F screen W H"),
// the test's own projection of world points onto that shot, and the HUD's panels the checks leave
// out.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/DemoHudData.h"
#include "tools/ImageFile.h"

struct ShotCamera
{
    float Matrix[16] = {};  // row by row; a world point p maps to view space as p * M
    int Fov = 0, Width = 0, Height = 0;
};

// Reads a view's camera from the rest of a shot line ("camera N rows ..."); false when the line is
// not that view's camera.
inline bool ReadShotCameraOfView(const char *rest, int view, ShotCamera *out)
{
    ShotCamera c;
    float *m = c.Matrix;
    int read = -1;
    if (std::sscanf(rest, "camera %d rows %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f fov %d screen %d %d", &read,
                    &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12],
                    &m[13], &m[14], &m[15], &c.Fov, &c.Width, &c.Height) != 20 ||
        read != view)
        return false;
    *out = c;
    return true;
}

// The first player view's camera.
inline bool ReadShotCamera(const char *rest, ShotCamera *out) { return ReadShotCameraOfView(rest, 1, out); }

// A car as a shot's log gives it ("<what> N rows <forward> <side> <up> <position> box <min> <max>",
// a racer's line ending "paint R G B", its ride's paint).
struct ShotCar
{
    int Index = -1;
    float Rows[9] = {};
    float Position[3] = {};
    float Min[3] = {}, Max[3] = {};
    int Paint[3] = {-1, -1, -1};

    // A corner of its box (bit 0: x, 1: y, 2: z at the maximum) in the world.
    void Corner(int corner, float world[3]) const
    {
        float local[3];
        for (int a = 0; a < 3; a++) local[a] = (corner >> a) & 1 ? Max[a] : Min[a];
        for (int i = 0; i < 3; i++)
            world[i] = Position[i] + local[0] * Rows[i] + local[1] * Rows[3 + i] + local[2] * Rows[6 + i];
    }
};

// Reads a car line of the given kind ("traffic", "racer", "mirror car") from the rest of a shot
// line; false when the line is not such a car's (a racer's without its paint).
inline bool ReadShotCar(const char *rest, const char *what, ShotCar *out)
{
    const std::string format =
        std::string(what) + " %d rows %f %f %f %f %f %f %f %f %f %f %f %f box %f %f %f %f %f %f%n";
    ShotCar c;
    float *r = c.Rows;
    int used = 0;
    if (std::sscanf(rest, format.c_str(), &c.Index, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8],
                    &c.Position[0], &c.Position[1], &c.Position[2], &c.Min[0], &c.Min[1], &c.Min[2], &c.Max[0],
                    &c.Max[1], &c.Max[2], &used) != 19 ||
        used == 0)
        return false;
    const bool paint = std::sscanf(rest + used, " paint %d %d %d", &c.Paint[0], &c.Paint[1], &c.Paint[2]) == 3;
    if (std::strcmp(what, "racer") == 0 && !paint) return false;
    *out = c;
    return true;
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

// A world point in the rear-view mirror on the screen (pixels from the top left of a screen as wide
// as the shot), from the mirror view's camera: its projection has the camera's field of view both
// ways over its square target (the horizontal factor 1, the aspect the target's), and the 2D pass
// shows the target at x 200..440, y 15..95 of the 640 x 480 screen, left and right reversed (the
// target's left edge at x 440). With reversed false the target is placed the other way round, as a
// mirror drawn unreversed would show it. False behind the camera.
inline bool ProjectToMirror(const ShotCamera &s, const float p[3], int screenWidth, bool reversed, float *x, float *y,
                            float *depth)
{
    float v[3];
    ToViewSpace(s, p, v);
    if (!(v[2] > 0.1f)) return false;
    const float aspect = (float)s.Height / (float)s.Width;
    const float xScale = 1.0f / ShotTan16((int)((float)s.Fov * 0.5f));
    const float yScale = 1.0f / ShotTan16((int)((float)s.Fov * aspect * 0.5f));
    const float u = (v[0] * xScale / v[2] + 1.0f) * 0.5f, t = (1.0f + v[1] * yScale / v[2]) * 0.5f;
    const float k = (float)screenWidth / 640.0f;
    *x = (reversed ? 440.0f - u * 240.0f : 200.0f + u * 240.0f) * k;
    *y = (15.0f + t * 80.0f) * k;
    *depth = v[2];
    return true;
}

// The HUD's dark panels: the position and timing panels at the top left, the drift panel, the
// minimap's frame and the tachometer (in 640 x 480 units from the centre, scaled to the screen).
inline bool UnderHud(const ImageData &image, int x, int y)
{
    const float s = image.Width / 640.0f;
    const float fx = x / s - 320.0f, fy = y / s - 240.0f;
    if (fx < -120.0f && fy < 10.0f) return true;
    if (fx > -85.0f && fx < 85.0f && fy < -160.0f) return true;
    if (std::fabs(fx - kDemoChyronX) < kDemoChyronWidth * 0.5f && std::fabs(fy - kDemoChyronY) < kDemoChyronHeight * 0.5f)
        return true;
    const float half = kDemoTachSize * 0.5f, frame = kDemoMinimapFrameSize * 0.5f;
    if (std::fabs(fx - kDemoTachCentreX) < half && std::fabs(fy - kDemoTachCentreY) < half) return true;
    return std::fabs(fx - kDemoMinimapCentreX) < frame && std::fabs(fy - kDemoMinimapCentreY) < frame;
}
