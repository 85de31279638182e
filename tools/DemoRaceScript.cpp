#include "tools/DemoRaceScript.h"

#include "tools/DemoRaceDriver.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Two laps of the demo circuit from the last slot of the six-car grid, driven
// counter-clockwise at up to 22 m/s on the straights and 17 in the bends, 3 m
// right of the centre where the racing line runs, passing right of the cones
// that stand across the lane just after the start line, with the five
// computer racers pulling away ahead, among the race's traffic. The closed-loop driver of vexorun-demodrive
// (shell/tests/demodrive) made it in a boot-to-race run with the demo start-up log's settings and seed,
// looking at the car every 5 frames; the run it makes is the same each time the
// world steps the same way (a headless run on the virtual clock). When the race
// changes, run that tool in the demo data folder and put its lines here.
static const DemoPadChange sDemoRace[] = {
    {2, 0, 0}, {2, 1, -10000}, {207, 0, 500}, {237, 0, 1000}, {272, 1, -9000}, {282, 1, -8500}, {292, 1, -8000},
    {302, 0, 500}, {302, 1, -7500}, {312, 1, -7000}, {327, 1, -6500}, {362, 0, 0}, {362, 1, -6000}, {367, 1, -5500},
    {372, 1, -5000}, {387, 1, -4500}, {392, 1, -5000}, {397, 1, -4500}, {417, 1, -4000}, {422, 0, -500},
    {442, 0, -1000}, {447, 1, -3500}, {472, 0, -1500}, {482, 1, -3000}, {492, 0, -1000}, {527, 1, -2500},
    {537, 0, -500}, {632, 1, -2000}, {667, 0, 0}, {827, 0, 500}, {932, 0, 0}, {937, 1, 5500}, {942, 1, 5000},
    {952, 1, 4500}, {967, 1, 4000}, {982, 1, 3500}, {997, 1, 3000}, {1012, 0, -500}, {1017, 1, 2500}, {1037, 0, -1000},
    {1042, 1, 2000}, {1052, 1, 500}, {1057, 0, -1500}, {1077, 1, 0}, {1082, 0, -2000}, {1117, 0, -2500},
    {1137, 1, -500}, {1167, 0, -3000}, {1182, 1, -1000}, {1187, 1, -1500}, {1197, 1, -2000}, {1227, 1, -2500},
    {1257, 0, -3500}, {1292, 1, -2000}, {1297, 1, -2500}, {1387, 1, -2000}, {1392, 1, -2500}, {1482, 1, -2000},
    {1487, 1, -2500}, {1582, 1, -2000}, {1587, 1, -2500}, {1677, 1, -2000}, {1682, 1, -2500}, {1752, 0, -3000},
    {1787, 0, -3500}, {1792, 1, -2000}, {1797, 1, -2500}, {1807, 0, -3000}, {1832, 0, -3500}, {1862, 0, -3000},
    {1882, 0, -3500}, {1882, 1, -2000}, {1887, 1, -2500}, {1892, 0, -3000}, {1902, 0, -3500}, {1917, 0, -3000},
    {1922, 0, -3500}, {1927, 0, -3000}, {1942, 0, -3500}, {1972, 0, -3000}, {1977, 1, -2000}, {1982, 1, -2500},
    {1987, 0, -3500}, {1997, 0, -3000}, {2012, 0, -3500}, {2042, 0, -3000}, {2057, 0, -3500}, {2067, 1, -2000},
    {2072, 0, -3000}, {2072, 1, -2500}, {2077, 0, -3500}, {2087, 0, -3000}, {2097, 0, -3500}, {2107, 0, -3000},
    {2122, 0, -3500}, {2157, 0, -3000}, {2162, 1, -2000}, {2167, 1, -2500}, {2187, 0, -3500}, {2192, 0, -3000},
    {2247, 0, -2500}, {2252, 1, -2000}, {2257, 1, -2500}, {2277, 0, -2000}, {2307, 0, -1500}, {2312, 1, -10000},
    {2317, 1, -9500}, {2322, 1, -9000}, {2327, 1, -8500}, {2337, 0, -1000}, {2337, 1, -8000}, {2347, 1, -7500},
    {2357, 1, -7000}, {2372, 1, -6500}, {2387, 1, -6000}, {2392, 1, -6500}, {2397, 0, -500}, {2412, 1, -6000},
    {2417, 1, -5500}, {2422, 1, -5000}, {2437, 1, -4500}, {2462, 1, -4000}, {2492, 1, -3500}, {2522, 1, -3000},
    {2542, 0, 0}, {2572, 1, -2500}, {2667, 1, -2000}, {2737, 0, 500}, {2807, 0, 0}, {2837, 0, 500}, {2852, 0, 0},
    {2882, 0, 500}, {2892, 0, 0}, {2937, 0, 500}, {2942, 0, 0}, {2982, 0, 500}, {2987, 0, 0}, {3067, 0, 500},
    {3072, 0, 0}, {3547, 1, 5500}, {3552, 1, 5000}, {3567, 1, 4500}, {3577, 1, 4000}, {3592, 1, 3500}, {3612, 1, 3000},
    {3627, 0, -500}, {3632, 1, 2500}, {3647, 0, -1000}, {3652, 1, 2000}, {3667, 0, -1500}, {3667, 1, 500}, {3692, 1, 0},
    {3697, 0, -2000}, {3732, 0, -2500}, {3747, 1, -500}, {3777, 0, -3000}, {3797, 1, -1000}, {3802, 1, -1500},
    {3807, 1, -2000}, {3842, 1, -2500}, {3872, 0, -3500}, {3942, 1, -2000}, {3947, 1, -2500}, {4042, 1, -2000},
    {4047, 1, -2500}, {4137, 1, -2000}, {4142, 1, -2500}, {4237, 1, -2000}, {4242, 1, -2500}, {4332, 1, -2000},
    {4337, 1, -2500}, {4382, 0, -3000}, {4407, 0, -3500}, {4422, 0, -3000}, {4427, 1, -2000}, {4432, 1, -2500},
    {4452, 0, -3500}, {4472, 0, -3000}, {4477, 0, -3500}, {4482, 0, -3000}, {4497, 0, -3500}, {4517, 0, -3000},
    {4522, 1, -2000}, {4527, 1, -2500}, {4542, 0, -3500}, {4572, 0, -3000}, {4587, 0, -3500}, {4602, 0, -3000},
    {4607, 0, -3500}, {4607, 1, -2000}, {4612, 1, -2500}, {4617, 0, -3000}, {4632, 0, -3500}, {4647, 0, -3000},
    {4652, 0, -3500}, {4662, 0, -3000}, {4677, 0, -3500}, {4702, 0, -3000}, {4702, 1, -2000}, {4707, 1, -2500},
    {4717, 0, -3500}, {4732, 0, -3000}, {4742, 0, -3500}, {4757, 0, -3000}, {4762, 0, -3500}, {4772, 0, -3000},
    {4787, 0, -3500}, {4792, 1, -2000}, {4797, 0, -3000}, {4797, 1, -2500}, {4862, 0, -2500}, {4877, 1, -2000},
    {4882, 1, -2500}, {4892, 0, -2000}, {4917, 0, -1500}, {4927, 1, -10000}, {4932, 1, -9500}, {4937, 1, -9000},
    {4942, 1, -8500}, {4952, 0, -1000}, {4952, 1, -8000}, {4962, 1, -7500}, {4972, 1, -7000}, {4987, 1, -6500},
    {5002, 1, -6000}, {5007, 0, -500}, {5007, 1, -6500}, {5022, 1, -6000}, {5027, 1, -5500}, {5037, 1, -5000},
    {5057, 1, -4500}, {5077, 1, -4000}, {5107, 1, -3500}, {5137, 1, -3000}, {5172, 0, 0}, {5187, 1, -2500},
    {5282, 1, -2000}, {5382, 0, 500}, {5432, 0, 0}, {5447, 0, 500}, {5472, 0, 1000}, {5537, 0, 500}, {5587, 0, 0},
    {5652, 0, -500}, {5672, 0, -1000}, {5697, 0, -1500}, {5727, 0, -1000}, {5762, 0, -500}, {5867, 0, 0},
    {6007, 0, 500}, {6142, 0, 0}, {6162, 1, 5500}, {6167, 1, 5000}, {6182, 1, 4500}, {6192, 1, 4000}, {6207, 1, 3500},
    {6227, 1, 3000}, {6242, 0, -500}, {6247, 1, 2500}, {6262, 0, -1000}, {6267, 1, 2000}, {6282, 1, 500},
    {6287, 0, -1500}, {6307, 0, -2000}, {6307, 1, 0}, {6347, 0, -2500}, {6362, 1, -500}, {6392, 0, -3000},
    {6412, 1, -1000}, {6417, 1, -1500}, {6422, 1, -2000}, {6457, 1, -2500}, {6482, 0, -3500}, {6557, 1, -2000},
    {6562, 1, -2500}, {6657, 1, -2000}, {6662, 1, -2500}, {6752, 1, -2000}, {6757, 1, -2500}, {6852, 1, -2000},
    {6857, 1, -2500}, {6912, 0, -3000}, {6917, 0, -3500}, {6947, 1, -2000}, {6952, 1, -2500}, {6972, 0, -3000},
    {6992, 0, -3500}, {7002, 0, -3000}, {7007, 0, -3500}, {7017, 0, -3000}, {7032, 0, -3500}, {7042, 0, -3000},
    {7042, 1, -2000}, {7047, 1, -2500}, {7052, 0, -3500}, {7062, 0, -3000}, {7072, 0, -3500}, {7082, 0, -3000},
    {7097, 0, -3500}, {7122, 0, -3000}, {7137, 1, -2000}, {7142, 0, -3500}, {7142, 1, -2500}, {7157, 0, -3000},
    {7162, 0, -3500}, {7172, 0, -3000}, {7187, 0, -3500}, {7212, 0, -3000}, {7227, 0, -3500}, {7227, 1, -2000},
    {7232, 1, -2500}, {7242, 0, -3000}, {7252, 0, -3500}, {7267, 0, -3000}, {7272, 0, -3500}, {7282, 0, -3000},
    {7292, 0, -3500}, {7307, 0, -3000}, {7317, 0, -3500}, {7317, 1, -2000}, {7322, 1, -2500}, {7332, 0, -3000},
    {7347, 0, -3500}, {7372, 0, -3000}, {7382, 0, -3500}, {7397, 0, -3000}, {7402, 0, -3500}, {7407, 0, -3000},
    {7412, 1, -2000}, {7417, 1, -2500}, {7472, 0, -2500}, {7497, 1, -2000}, {7502, 1, -2500}, {7507, 0, -2000},
    {7532, 0, -1500}, {7537, 1, -10000}, {7542, 1, -9500}, {7547, 1, -9000}, {7552, 1, -8500}, {7562, 1, -8000},
    {7567, 0, -1000}, {7572, 1, -7500}, {7582, 1, -7000}, {7597, 1, -6500}, {7617, 0, -500}, {7632, 1, -6000},
    {7637, 1, -5500}, {7642, 1, -5000}, {7662, 1, -4500}, {7687, 1, -4000}, {7712, 1, -3500}, {7752, 1, -3000},
    {7792, 0, 0}, {7797, 1, -2500}, {7892, 1, -2000}, {8017, 0, 500}, {8067, 0, 0}, {8087, 0, 500}, {8102, 0, 0},
    {8132, 0, 500}, {8142, 0, 0}, {8177, 0, 500}, {8187, 0, 0}, {8257, 0, 500}, {8267, 0, 0}, {8452, 0, 500},
    {8457, 0, 0}, {8777, 1, 5500}, {8782, 1, 5000}, {8797, 1, 4500}, {8807, 1, 4000}, {8822, 1, 3500}, {8842, 1, 3000},
    {8852, 0, -500}, {8862, 1, 2500}, {8872, 0, -1000}, {8882, 1, 2000}, {8897, 0, -1500}, {8897, 1, 500},
    {8917, 0, -2000}, {8922, 1, 0}, {8952, 0, -2500}, {8977, 1, -500}, {9007, 0, -3000}, {9027, 1, -1000},
    {9032, 1, -1500}, {9037, 1, -2000}, {9072, 1, -2500}, {9097, 0, -3500}, {9152, 1, -2000}, {9157, 1, -2500},
    {9247, 1, -2000}, {9252, 1, -2500}, {9347, 1, -2000}, {9352, 1, -2500}, {9442, 1, -2000}, {9447, 1, -2500},
    {9527, 1, -2000}, {9532, 1, -2500}, {9572, 1, -2000}, {9577, 1, -2500}, {9582, 0, -3000}, {9612, 0, -3500},
    {9627, 0, -3000}, {9632, 0, -3500}, {9642, 0, -3000}, {9657, 0, -3500}, {9662, 1, -2000}, {9667, 0, -3000},
    {9667, 1, -2500}, {9677, 0, -3500}, {9687, 0, -3000}, {9702, 0, -3500}, {9727, 0, -3000}, {9747, 0, -3500},
    {9752, 1, -2000}, {9757, 1, -2500}, {9762, 0, -3000}, {9767, 0, -3500}, {9777, 0, -3000}, {9792, 0, -3500},
    {9817, 0, -3000}, {9832, 0, -3500}, {9847, 1, -2000}, {9852, 0, -3000}, {9852, 1, -2500}, {9872, 0, -3500},
    {9897, 0, -3000}, {9902, 0, -3500}, {9912, 0, -3000}, {9922, 0, -3500}, {9937, 0, -3000}, {9942, 0, -3500},
    {9942, 1, -2000}, {9947, 1, -2500}, {9952, 0, -3000}, {9967, 0, -3500}, {9982, 0, -3000}, {9987, 0, -3500},
    {10002, 0, -3000}, {10007, 0, -3500}, {10017, 0, -3000}, {10032, 1, -2000}, {10037, 1, -2500}, {10082, 0, -2500},
    {10117, 0, -2000}, {10117, 1, -2000}, {10122, 1, -2500}, {10142, 0, -1500}, {10152, 1, -10000}, {10157, 1, -9500},
    {10162, 1, -9000}, {10167, 1, -8500}, {10177, 0, -1000}, {10177, 1, -8000}, {10187, 1, -7500}, {10197, 1, -7000},
    {10212, 1, -6500}, {10227, 1, -6000}, {10232, 0, -500}, {10232, 1, -6500}, {10252, 1, -6000}, {10257, 1, -5500},
    {10262, 1, -5000}, {10277, 1, -4500}, {10302, 1, -4000}, {10327, 1, -3500}, {10367, 1, -3000}, {10387, 0, 0},
    {10412, 1, -2500}, {10507, 1, -2000}, {10587, 0, 500}, {10642, 0, 0}, {10662, 0, 500}, {10702, 0, 1000},
    {10762, 0, 500}, {10762, 0, 0}, {10762, 1, 0},
};

// The pad the demo race is driven on: a pad the input layer knows by its ids, so
// that it has a start button. Besides the sticks the script presses button 10
// (index 9: start, which pauses a race), button 2 (index 1: accept in a menu)
// and button 4 (index 3: back in a menu, the camera button in a race), and steps
// through a menu on the hat (9000: right; -1: let go).
static const char kDemoPadLine[] = "device gamepad 046D C216\n";

// One press of the pad off the driving: down on its frame, let go two frames
// later (the hat back to the centre).
struct DemoPress
{
    int Frame;
    const char *Kind; // "button" or "hat"
    int Index;        // the button's index or the hat's number
    int Down;         // the button's or the hat's value while pressed
    const char *What;
};

enum
{
    PAD_START = 9,
    PAD_ACCEPT = 1,
    PAD_BACK = 3,
    PAD_CAMERA = 3,
    HAT_RIGHT = 9000,
};

// A stretch of the first lap from the in-car cameras, where the rear-view mirror
// shows: the camera button steps the four chase views (near chase, bumper,
// bonnet, far chase), once to the bumper's two seconds after the start, while a
// racer follows close, then round through the bonnet's and the far chase view
// back to the near chase camera before the first lap's bends. The camera moves
// no world state: the race runs as it would without it.
static const DemoPress kCameraPresses[] = {
    {200, "button", PAD_CAMERA, 1, "the bumper camera: the mirror shows"},
    {640, "button", PAD_CAMERA, 1, "the bonnet camera"},
    {660, "button", PAD_CAMERA, 1, "the far chase camera"},
    {680, "button", PAD_CAMERA, 1, "the chase camera again"},
};

// The pause: start pressed on the back straight of the first lap, where the
// sticks hold still for four seconds, and the pause menu left with back two
// seconds later (not with accept on "resume race": on the pad accept is also
// the throttle button, which the car would feel on the first step after the
// pause). The world stands still from the frame after the press to the frame
// of the back press, as many frames as lie between them; every stick change
// after the pause comes that many frames later, so the race after the pause is
// the race it would have been without it.
static const int kPauseFrame = 3200;
static const int kResumeAfter = 200;
static const int kPausedFrames = kResumeAfter;

// After the finish, each step counted from the screen it acts on: the results
// are accepted and the post-race menu steps right to the replay (restart, the
// statistics, the replay, quit) and opens it. The replay plays the end of the
// race again from its last jump point; once it reaches the present, back
// leaves it, the world stands as it stood when the replay opened and the
// post-race menu comes back. It steps right to quit and accepts it and the
// question that follows, which ends the run.
struct DemoScreenSteps
{
    const char *Wait;
    std::vector<DemoPress> Presses;
};

static const DemoScreenSteps kAfterRace[] = {
    {"results", {{300, "button", PAD_ACCEPT, 1, "the results: on to the menu"}}},
    {"postracemenu",
     {{60, "hat", 0, HAT_RIGHT, "the statistics"},
      {120, "hat", 0, HAT_RIGHT, "the replay"},
      {180, "button", PAD_ACCEPT, 1, "open the replay"}}},
    {"present", {{60, "button", PAD_BACK, 1, "the replay reached the present: back to the menu"}}},
    {"postracemenu",
     {{60, "hat", 0, HAT_RIGHT, "the statistics"},
      {120, "hat", 0, HAT_RIGHT, "the replay"},
      {180, "hat", 0, HAT_RIGHT, "quit"},
      {240, "button", PAD_ACCEPT, 1, "quit"},
      {300, "button", PAD_ACCEPT, 1, "yes, quit"}}},
};

static void AddPress(std::string &text, const DemoPress &p)
{
    char line[160];
    std::snprintf(line, sizeof(line), "# %s\n%d 0 %s %d %d\n%d 0 %s %d %d\n", p.What, p.Frame, p.Kind, p.Index,
                  p.Down, p.Frame + 2, p.Kind, p.Index, std::strcmp(p.Kind, "hat") == 0 ? -1 : 0);
    text += line;
}

// Puts lines into the script after the stick changes of the frame and before those
// after it (counted from "wait go"; nothing put in before them yet).
static void InsertAmongSticks(std::string *text, const std::vector<DemoPadChange> &drive, int frame,
                              const std::string &lines)
{
    size_t at = text->find('\n', text->find("wait go\n"));
    for (const DemoPadChange &c : drive)
    {
        if (c.Frame > frame) break;
        at = text->find('\n', at + 1);
    }
    text->insert(at + 1, lines);
}

std::string BuildDemoRaceInputScript()
{
    std::vector<DemoPadChange> drive(std::begin(sDemoRace), std::end(sDemoRace));
    for (DemoPadChange &c : drive)
        if (c.Frame > kPauseFrame) c.Frame += kPausedFrames;
    std::string text = FormatDemoRaceScript(drive);
    text.insert(text.find("device "), "# Besides the sticks: <frame> <device> button <index> <1 down, 0 up> and\n"
                                      "# <frame> <device> hat 0 <hundredths of a degree, -1 centred>.\n");
    // The pad with a start button in place of the plain one.
    const std::string plain = "device gamepad\n";
    text.replace(text.find(plain), plain.size(), kDemoPadLine);
    // The pause, then the camera's stretch, among the stick changes of their frames (the later
    // first, so that the stick lines counted for an earlier one stand before what was put in).
    std::string pause;
    AddPress(pause, {kPauseFrame, "button", PAD_START, 1, "pause"});
    AddPress(pause, {kPauseFrame + kResumeAfter, "button", PAD_BACK, 1, "back to the race"});
    InsertAmongSticks(&text, drive, kPauseFrame, pause);
    const int presses = (int)(sizeof(kCameraPresses) / sizeof(kCameraPresses[0]));
    for (int i = presses - 1; i >= 0; i--)
    {
        std::string press;
        AddPress(press, kCameraPresses[i]);
        InsertAmongSticks(&text, drive, kCameraPresses[i].Frame, press);
    }
    for (const DemoScreenSteps &screen : kAfterRace)
    {
        text += "wait ";
        text += screen.Wait;
        text += "\n";
        for (const DemoPress &p : screen.Presses) AddPress(text, p);
    }
    return text;
}

void AppendDemoRaceScript(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoRaceInputScript();
    files.push_back({"DemoRace.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
}
