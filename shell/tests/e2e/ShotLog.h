#pragma once
// What a run's shot lines say of each shot ("shot N: ..."): the player view's and the mirror's
// cameras, the player's car and every racer's place, the racers and traffic cars the player view
// draws, the cars the mirror draws, the cars' glowing lights, their lamps and their projected shadows; in the
// front end, the showroom cars the first view draws.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/tests/e2e/ShotCamera.h"

// A shot a run takes and the reference it is compared with: the signal and the rendered frames
// after it ("fe:UI_Main.fng:60", as VX_SCREENSHOT_AFTER takes them) and the reference's name.
struct ReferenceShot
{
    const char *After;
    const char *Name;
};

// A light that glows ("glow car N brake B intensity I at x y z"), at its place in the world; or a
// lamp of a car's models ("lamp car N brake B at x y z"), where its marker stands as the car is
// drawn (the intensity left 0).
struct ShotGlow
{
    int Car = -1;
    int Brake = 0;
    float Intensity = 0.0f;
    float At[3] = {};
};

// A car's projected shadow as the view drew it ("shadow car N alpha A rim S centre x y z", then a
// "shadow car N point x y z" line for each point of its thrown outline, in order round it).
struct ShotShadow
{
    int Car = -1;
    int Alpha = 0;
    float Rim = 0.0f;
    float Centre[3] = {};
    std::vector<std::array<float, 3>> Outline;
};

struct ShotLog
{
    ShotCamera Camera, Mirror;
    bool HasCamera = false, HasMirror = false;
    int PlayerCar = -1;  // player 0's car, -1 when the shot names none
    float Player[3] = {};
    std::vector<std::array<float, 3>> Cars;  // every racer's place ("car N at x y z")
    std::vector<ShotCar> Racers, Traffic;    // the cars the player view draws
    std::vector<ShotCar> InMirror;
    std::vector<ShotCar> Showroom;           // the front end's showroom cars the first view draws
    std::vector<ShotGlow> Glows;
    std::vector<ShotGlow> Lamps;
    std::vector<ShotShadow> Shadows;
};

// The rendered frame of a shot taken a number of frames after a script signal (the log's
// "shot F: after SIGNAL#1:N"); -1 when there is none.
inline int ShotFrameAfterSignal(const std::string &out, const char *signal, int after)
{
    const std::string tail = std::string(": after ") + signal + "#1:" + std::to_string(after) + "\n";
    const size_t at = out.find(tail);
    if (at == std::string::npos) return -1;
    const size_t start = out.rfind("shot ", at);
    return start == std::string::npos ? -1 : std::atoi(out.c_str() + start + 5);
}

// The shots of a run's output by frame.
inline std::map<int, ShotLog> ReadShotLogs(const std::string &out)
{
    std::map<int, ShotLog> shots;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0, used = 0;
        if (std::sscanf(line.c_str(), "shot %d: %n", &frame, &used) != 1 || used == 0) continue;
        ShotLog &s = shots[frame];
        const char *rest = line.c_str() + used;
        ShotCar car;
        ShotGlow g;
        int index = -1;
        std::array<float, 3> p = {};
        if (ReadShotCameraOfView(rest, 1, &s.Camera))
            s.HasCamera = true;
        else if (ReadShotCameraOfView(rest, 3, &s.Mirror))
            s.HasMirror = true;
        else if (ReadShotCar(rest, "racer", &car))
            s.Racers.push_back(car);
        else if (ReadShotCar(rest, "traffic", &car))
            s.Traffic.push_back(car);
        else if (ReadShotCar(rest, "mirror car", &car))
            s.InMirror.push_back(car);
        else if (ReadShotCar(rest, "showroom car", &car))
            s.Showroom.push_back(car);
        else if (std::sscanf(rest, "glow car %d brake %d intensity %f at %f %f %f", &g.Car, &g.Brake, &g.Intensity,
                             &g.At[0], &g.At[1], &g.At[2]) == 6)
            s.Glows.push_back(g);
        else if (ShotGlow l; std::sscanf(rest, "lamp car %d brake %d at %f %f %f", &l.Car, &l.Brake, &l.At[0],
                                         &l.At[1], &l.At[2]) == 5)
            s.Lamps.push_back(l);
        else if (std::sscanf(rest, "shadow car %d point %f %f %f", &index, &p[0], &p[1], &p[2]) == 4)
        {
            if (!s.Shadows.empty() && s.Shadows.back().Car == index) s.Shadows.back().Outline.push_back(p);
        }
        else if (ShotShadow w; std::sscanf(rest, "shadow car %d alpha %d rim %f centre %f %f %f", &w.Car, &w.Alpha,
                                           &w.Rim, &w.Centre[0], &w.Centre[1], &w.Centre[2]) == 6)
            s.Shadows.push_back(w);
        else if (std::sscanf(rest, "car %d at %f %f %f", &index, &p[0], &p[1], &p[2]) == 4)
        {
            s.Cars.push_back(p);
            if (line.find("(player 0)") == std::string::npos) continue;
            s.PlayerCar = index;
            for (int i = 0; i < 3; i++) s.Player[i] = p[i];
        }
    }
    return shots;
}

// The showroom car nearest a shot's camera (in front of it); null when the shot draws none.
inline const ShotCar *NearestShowroomCar(const ShotLog &shot)
{
    const ShotCar *nearest = nullptr;
    float nearestDepth = 1e9f;
    for (const ShotCar &c : shot.Showroom)
    {
        float v[3];
        ToViewSpace(shot.Camera, c.Position, v);
        if (v[2] > 0.0f && v[2] < nearestDepth) nearest = &c, nearestDepth = v[2];
    }
    return nearest;
}
