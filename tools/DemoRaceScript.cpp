#include "tools/DemoRaceScript.h"

#include <cstdio>

// One change of the pad: the frame after the start ("GO") it happens on, the
// stick and its position (-10000..10000).
struct DemoPadChange
{
    int Frame;
    int Axis;   // 0 steers (negative: left); 1 is the pedal (negative: throttle, positive: brake)
    int Value;
};

// Two laps of the demo circuit from grid slot 1, driven counter-clockwise: full
// throttle along the straights, braking before the half circles and taking them
// at about 20 m/s, and at the start a swerve to the right past the cones that
// stand across the lane just after the start line. A driver at the pad made it,
// steering for a point on the centre line ahead; the run it makes is the same
// each time the world steps the same way (a headless run on the virtual clock).
static const DemoPadChange sDemoRace[] = {
    {1, 0, 10000}, {1, 1, -10000}, {58, 0, 9000}, {98, 0, 1000}, {138, 0, -7000}, {178, 0, -8000},
    {218, 0, -2000}, {258, 0, 4000}, {298, 0, 6000}, {338, 0, 1000}, {378, 0, -2000}, {418, 0, -3000},
    {482, 0, -10000}, {522, 0, -7000}, {562, 0, 0}, {602, 0, 5000}, {642, 0, 6000}, {642, 1, 0},
    {682, 0, 3000}, {722, 0, -2000}, {762, 0, -7000}, {802, 0, -6000}, {842, 0, -2000}, {882, 0, 0},
    {922, 0, 2000}, {962, 0, 3000}, {1002, 0, 4000}, {1042, 0, 6000}, {1091, 0, 7000}, {1131, 0, 6000},
    {1171, 0, 0}, {1211, 0, -8000}, {1251, 0, -10000}, {1304, 1, -5000}, {1344, 0, -9000}, {1344, 1, 0},
    {1384, 0, -10000}, {1384, 1, -5000}, {1441, 0, -9000}, {1481, 0, -7000}, {1521, 0, -5000}, {1521, 1, 0},
    {1561, 0, -1000}, {1601, 1, -5000}, {1641, 0, -4000}, {1641, 1, 0}, {1681, 0, -6000}, {1721, 0, -4000},
    {1721, 1, -10000}, {1761, 0, -1000}, {1801, 0, -2000}, {1855, 0, -1000}, {1966, 0, 0}, {2485, 1, 0},
    {2601, 0, -1000}, {2641, 0, -6000}, {2681, 0, -10000}, {2867, 0, -9000}, {2907, 0, 0}, {2947, 0, 10000},
    {2987, 1, -5000}, {3359, 0, 9000}, {3399, 0, -10000}, {3792, 0, -9000}, {3832, 0, 10000}, {4080, 0, 9000},
    {4120, 0, -5000}, {4160, 0, -10000}, {4336, 1, -10000}, {4381, 0, -9000}, {4421, 0, 0}, {4461, 0, 10000},
    {4661, 0, 9000}, {4701, 0, 4000}, {4741, 0, -3000}, {4781, 0, -7000}, {4831, 0, -6000}, {4871, 0, -4000},
    {4911, 0, 6000}, {4951, 0, 5000}, {4991, 0, 1000}, {5031, 0, -1000}, {5071, 0, -2000}, {5111, 0, -8000},
    {5151, 0, -5000}, {5191, 0, 0}, {5231, 0, 2000}, {5271, 0, 3000}, {5271, 1, 0}, {5311, 0, 2000},
    {5351, 0, 0}, {5391, 0, -7000}, {5431, 0, -10000}, {5620, 0, -9000}, {5660, 0, 0}, {5700, 0, 10000},
    {5740, 1, -5000}, {6163, 0, 9000}, {6203, 0, -10000}, {6588, 0, -9000}, {6628, 0, 1000}, {6668, 0, 9000},
    {6708, 0, 10000}, {6748, 0, 3000}, {6788, 0, -6000}, {6828, 0, -10000}, {6868, 0, -8000}, {6868, 1, -10000},
    {6908, 0, 0}, {6948, 0, 7000}, {6988, 0, 10000}, {7037, 0, 9000}, {7077, 0, 3000}, {7117, 0, -1000},
    {7157, 0, -4000}, {7197, 0, -5000}, {7237, 0, -3000}, {7277, 0, -1000}, {7317, 0, 0}, {7357, 0, 1000},
    {7501, 0, 0}, {7693, 1, 0}, {7811, 0, -1000}, {7851, 0, -6000}, {7891, 0, -10000}, {8044, 0, -9000},
    {8084, 0, 9000}, {8124, 0, 10000}, {8164, 1, -5000}, {8328, 0, -10000}, {8631, 0, -9000}, {8671, 0, 8000},
    {8711, 0, 10000}, {8870, 0, 9000}, {8910, 0, -4000}, {8950, 0, -10000}, {9138, 0, -9000}, {9178, 0, -3000},
    {9218, 0, 2000}, {9258, 0, 1000}, {9298, 0, -2000}, {9338, 0, -4000}, {9378, 0, -3000}, {9378, 1, -10000},
    {9418, 0, -2000}, {9458, 0, -1000}, {9498, 0, -2000}, {9538, 0, -1000}, {9578, 0, 0}, {9732, 0, -1000},
    {9772, 0, 0}, {9837, 0, 6000}, {9877, 0, 2000}, {9917, 0, 0}, {9957, 0, -3000}, {9997, 0, -6000},
    {10037, 0, -9000}, {10077, 0, -10000},
};

std::string BuildDemoRaceInputScript()
{
    std::string text = "# The demo race: a gamepad on joystick port 1 drives two laps of the demo circuit.\n"
                       "# Lines: <frame> <device> axis <stick> <position>; axis 0 steers, axis 1 is\n"
                       "# throttle (negative) and brake (positive). The frames count from the start.\n"
                       "device gamepad\n"
                       "wait go\n";
    char line[64];
    for (const DemoPadChange &c : sDemoRace)
    {
        std::snprintf(line, sizeof(line), "%d 0 axis %d %d\n", c.Frame, c.Axis, c.Value);
        text += line;
    }
    return text;
}

void AppendDemoRaceScript(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoRaceInputScript();
    files.push_back({"DemoRace.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
}
