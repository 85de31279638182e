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
    {2, 0, 0}, {2, 1, -10000}, {207, 0, 500}, {237, 0, 1000}, {272, 1, -9000}, {282, 1, -8500}, {287, 1, -8000},
    {292, 1, -10000}, {307, 1, -9500}, {312, 1, -9000}, {322, 0, 500}, {322, 1, -8500}, {332, 1, -8000},
    {342, 1, -7500}, {357, 1, -7000}, {367, 1, -6500}, {397, 0, 0}, {407, 1, -6000}, {422, 1, -5500}, {437, 0, -500},
    {442, 1, -5000}, {462, 0, -1000}, {462, 1, -4500}, {482, 1, -4000}, {487, 0, -1500}, {512, 0, -1000},
    {512, 1, -3500}, {547, 1, -3000}, {562, 0, -500}, {592, 1, -2500}, {692, 1, -2000}, {722, 0, 0}, {917, 0, 500},
    {947, 1, 5500}, {952, 1, 5000}, {962, 1, 4500}, {977, 0, 0}, {977, 1, 4000}, {992, 1, 3500}, {1007, 1, 3000},
    {1027, 0, -500}, {1027, 1, 2500}, {1047, 0, -1000}, {1052, 1, 2000}, {1062, 1, 500}, {1067, 0, -1500},
    {1087, 1, 0}, {1097, 0, -2000}, {1132, 0, -2500}, {1142, 1, -500}, {1182, 0, -3000}, {1192, 1, -1000},
    {1197, 1, -1500}, {1207, 1, -2000}, {1237, 1, -2500}, {1277, 0, -3500}, {1322, 1, -2000}, {1327, 1, -2500},
    {1412, 1, -2000}, {1417, 1, -2500}, {1512, 1, -2000}, {1517, 1, -2500}, {1612, 1, -2000}, {1617, 1, -2500},
    {1702, 1, -2000}, {1712, 1, -2500}, {1747, 1, -2000}, {1752, 1, -2500}, {1777, 0, -3000}, {1802, 0, -3500},
    {1822, 0, -3000}, {1842, 1, -2000}, {1847, 0, -3500}, {1847, 1, -2500}, {1867, 0, -3000}, {1887, 0, -3500},
    {1897, 0, -3000}, {1902, 0, -3500}, {1917, 0, -3000}, {1932, 0, -3500}, {1932, 1, -2000}, {1937, 1, -2500},
    {1942, 0, -3000}, {1947, 0, -3500}, {1952, 0, -3000}, {1967, 0, -3500}, {1987, 0, -3000}, {1992, 0, -3500},
    {2002, 0, -3000}, {2012, 0, -3500}, {2027, 0, -3000}, {2027, 1, -2000}, {2032, 0, -3500}, {2032, 1, -2500},
    {2042, 0, -3000}, {2057, 0, -3500}, {2072, 0, -3000}, {2077, 0, -3500}, {2087, 0, -3000}, {2102, 0, -3500},
    {2117, 1, -2000}, {2122, 1, -2500}, {2132, 0, -3000}, {2152, 0, -3500}, {2182, 0, -3000}, {2207, 1, -2000},
    {2212, 1, -2500}, {2257, 0, -2500}, {2292, 0, -2000}, {2292, 1, -2000}, {2297, 1, -2500}, {2317, 0, -1500},
    {2322, 1, -10000}, {2327, 1, -9500}, {2332, 1, -9000}, {2337, 1, -8500}, {2347, 1, -8000}, {2352, 0, -1000},
    {2357, 1, -7500}, {2372, 1, -7000}, {2382, 1, -6500}, {2407, 0, -500}, {2417, 1, -6000}, {2422, 1, -5500},
    {2427, 1, -5000}, {2452, 1, -4500}, {2472, 1, -4000}, {2502, 1, -3500}, {2537, 1, -3000}, {2562, 0, 0},
    {2582, 1, -2500}, {2682, 1, -2000}, {2757, 0, 500}, {2817, 0, 0}, {2842, 0, 500}, {2862, 0, 0}, {2907, 0, 500},
    {2922, 0, 0}, {3002, 0, 500}, {3007, 0, 0}, {3082, 0, 500}, {3087, 0, 0}, {3327, 0, 500}, {3332, 0, 0},
    {3562, 1, 5500}, {3567, 1, 5000}, {3582, 1, 4500}, {3592, 1, 4000}, {3607, 1, 3500}, {3627, 1, 3000},
    {3637, 0, -500}, {3647, 1, 2500}, {3657, 0, -1000}, {3667, 1, 2000}, {3682, 0, -1500}, {3682, 1, 500},
    {3702, 0, -2000}, {3707, 1, 0}, {3742, 0, -2500}, {3762, 1, -500}, {3792, 0, -3000}, {3812, 1, -1000},
    {3817, 1, -1500}, {3827, 1, -2000}, {3857, 1, -2500}, {3877, 0, -3500}, {3942, 1, -2000}, {3947, 1, -2500},
    {4037, 1, -2000}, {4042, 1, -2500}, {4137, 1, -2000}, {4142, 1, -2500}, {4232, 1, -2000}, {4237, 1, -2500},
    {4297, 0, -3000}, {4312, 0, -3500}, {4317, 1, -2000}, {4327, 1, -2500}, {4402, 0, -3000}, {4407, 0, -3500},
    {4412, 0, -3000}, {4422, 1, -2000}, {4427, 0, -3500}, {4427, 1, -2500}, {4437, 0, -3000}, {4452, 0, -3500},
    {4467, 0, -3000}, {4472, 0, -3500}, {4482, 0, -3000}, {4497, 0, -3500}, {4507, 1, -2000}, {4512, 0, -3000},
    {4512, 1, -2500}, {4532, 0, -3500}, {4557, 0, -3000}, {4572, 0, -3500}, {4597, 0, -3000}, {4602, 1, -2000},
    {4607, 1, -2500}, {4617, 0, -3500}, {4637, 0, -3000}, {4647, 0, -3500}, {4662, 0, -3000}, {4672, 0, -3500},
    {4687, 0, -3000}, {4692, 0, -3500}, {4692, 1, -2000}, {4697, 1, -2500}, {4702, 0, -3000}, {4717, 0, -3500},
    {4742, 0, -3000}, {4757, 0, -3500}, {4777, 0, -3000}, {4782, 0, -3500}, {4787, 1, -2000}, {4792, 0, -3000},
    {4792, 1, -2500}, {4872, 0, -2500}, {4872, 1, -2000}, {4877, 1, -2500}, {4902, 0, -2000}, {4932, 0, -1500},
    {4937, 1, -10000}, {4942, 1, -9500}, {4947, 1, -9000}, {4952, 1, -8500}, {4962, 0, -1000}, {4962, 1, -8000},
    {4972, 1, -7500}, {4982, 1, -7000}, {4997, 1, -6500}, {5012, 1, -6000}, {5022, 0, -500}, {5022, 1, -6500},
    {5037, 1, -6000}, {5042, 1, -5000}, {5062, 1, -4500}, {5087, 1, -4000}, {5112, 1, -3500}, {5147, 1, -3000},
    {5157, 0, 0}, {5197, 1, -2500}, {5292, 1, -2000}, {5337, 0, 500}, {5407, 0, 0}, {5432, 0, 500}, {5447, 0, 0},
    {5457, 0, 500}, {5487, 0, 1000}, {5547, 0, 500}, {5597, 0, 0}, {5662, 0, -500}, {5682, 0, -1000},
    {5707, 0, -1500}, {5737, 0, -1000}, {5772, 0, -500}, {5887, 0, 0}, {6027, 0, 500}, {6162, 0, 0}, {6172, 1, 5500},
    {6177, 1, 5000}, {6192, 1, 4500}, {6202, 1, 4000}, {6217, 1, 3500}, {6237, 1, 3000}, {6252, 0, -500},
    {6257, 1, 2500}, {6272, 0, -1000}, {6277, 1, 2000}, {6292, 0, -1500}, {6292, 1, 500}, {6317, 1, 0},
    {6322, 0, -2000}, {6357, 0, -2500}, {6372, 1, -500}, {6407, 0, -3000}, {6422, 1, -1000}, {6427, 1, -1500},
    {6432, 1, -2000}, {6467, 1, -2500}, {6492, 0, -3500}, {6552, 1, -2000}, {6557, 1, -2500}, {6647, 1, -2000},
    {6652, 1, -2500}, {6747, 1, -2000}, {6752, 1, -2500}, {6842, 1, -2000}, {6847, 1, -2500}, {6922, 0, -3000},
    {6927, 0, -3500}, {6927, 1, -2000}, {6937, 1, -2500}, {6987, 0, -3000}, {6987, 1, -2000}, {6992, 1, -2500},
    {7017, 0, -3500}, {7037, 0, -3000}, {7042, 0, -3500}, {7047, 0, -3000}, {7062, 0, -3500}, {7077, 0, -3000},
    {7077, 1, -2000}, {7082, 0, -3500}, {7082, 1, -2500}, {7087, 0, -3000}, {7107, 0, -3500}, {7137, 0, -3000},
    {7157, 0, -3500}, {7172, 1, -2000}, {7177, 0, -3000}, {7177, 1, -2500}, {7197, 0, -3500}, {7227, 0, -3000},
    {7242, 0, -3500}, {7257, 0, -3000}, {7262, 0, -3500}, {7262, 1, -2000}, {7267, 0, -3000}, {7267, 1, -2500},
    {7282, 0, -3500}, {7302, 0, -3000}, {7307, 0, -3500}, {7317, 0, -3000}, {7327, 0, -3500}, {7342, 0, -3000},
    {7347, 0, -3500}, {7357, 1, -2000}, {7362, 0, -3000}, {7362, 1, -2500}, {7382, 0, -3500}, {7407, 0, -3000},
    {7447, 1, -2000}, {7452, 1, -2500}, {7487, 0, -2500}, {7517, 0, -2000}, {7532, 1, -2000}, {7537, 1, -2500},
    {7542, 0, -1500}, {7547, 1, -10000}, {7552, 1, -9500}, {7557, 1, -9000}, {7562, 1, -8500}, {7572, 1, -8000},
    {7577, 0, -1000}, {7582, 1, -7500}, {7592, 1, -7000}, {7607, 1, -6500}, {7632, 0, -500}, {7642, 1, -6000},
    {7647, 1, -5500}, {7652, 1, -5000}, {7677, 1, -4500}, {7697, 1, -4000}, {7727, 1, -3500}, {7762, 1, -3000},
    {7777, 0, 0}, {7807, 1, -2500}, {7902, 1, -2000}, {7972, 0, 500}, {8042, 0, 0}, {8072, 0, 500}, {8087, 0, 0},
    {8122, 0, 500}, {8132, 0, 0}, {8172, 0, 500}, {8182, 0, 0}, {8292, 0, 500}, {8297, 0, 0}, {8562, 0, 500},
    {8567, 0, 0}, {8787, 1, 5500}, {8792, 1, 5000}, {8807, 1, 4500}, {8817, 1, 4000}, {8832, 1, 3500},
    {8852, 1, 3000}, {8862, 0, -500}, {8872, 1, 2500}, {8882, 0, -1000}, {8892, 1, 2000}, {8907, 0, -1500},
    {8907, 1, 500}, {8932, 0, -2000}, {8932, 1, 0}, {8962, 0, -2500}, {8987, 1, -500}, {9012, 0, -3000},
    {9037, 1, -1000}, {9042, 1, -1500}, {9052, 1, -2000}, {9082, 1, -2500}, {9107, 0, -3500}, {9172, 1, -2000},
    {9177, 1, -2500}, {9272, 1, -2000}, {9277, 1, -2500}, {9367, 1, -2000}, {9372, 1, -2500}, {9467, 1, -2000},
    {9472, 1, -2500}, {9532, 0, -3000}, {9537, 0, -3500}, {9542, 1, -2000}, {9547, 1, -2500}, {9567, 1, -2000},
    {9572, 1, -2500}, {9597, 0, -3000}, {9617, 0, -3500}, {9637, 0, -3000}, {9662, 0, -3500}, {9662, 1, -2000},
    {9667, 1, -2500}, {9682, 0, -3000}, {9707, 0, -3500}, {9732, 0, -3000}, {9747, 0, -3500}, {9752, 1, -2000},
    {9757, 0, -3000}, {9757, 1, -2500}, {9762, 0, -3500}, {9772, 0, -3000}, {9787, 0, -3500}, {9802, 0, -3000},
    {9807, 0, -3500}, {9817, 0, -3000}, {9827, 0, -3500}, {9842, 0, -3000}, {9847, 1, -2000}, {9852, 0, -3500},
    {9852, 1, -2500}, {9862, 0, -3000}, {9872, 0, -3500}, {9887, 0, -3000}, {9897, 0, -3500}, {9912, 0, -3000},
    {9917, 0, -3500}, {9932, 0, -3000}, {9937, 0, -3500}, {9942, 0, -3000}, {9942, 1, -2000}, {9947, 1, -2500},
    {9962, 0, -3500}, {9997, 0, -3000}, {10007, 0, -3500}, {10017, 0, -3000}, {10027, 0, -3500}, {10032, 0, -3000},
    {10032, 1, -2000}, {10037, 1, -2500}, {10097, 0, -2500}, {10117, 1, -2000}, {10122, 1, -2500}, {10127, 0, -2000},
    {10157, 0, -1500}, {10162, 1, -10000}, {10167, 1, -9500}, {10172, 1, -9000}, {10177, 1, -8500}, {10182, 0, -1000},
    {10187, 1, -8000}, {10197, 1, -7500}, {10207, 1, -7000}, {10222, 1, -6500}, {10247, 0, -500}, {10257, 1, -6000},
    {10262, 1, -5500}, {10267, 1, -5000}, {10292, 1, -4500}, {10312, 1, -4000}, {10342, 1, -3500}, {10377, 1, -3000},
    {10382, 0, 0}, {10422, 1, -2500}, {10517, 1, -2000}, {10572, 0, 500}, {10642, 0, 0}, {10672, 0, 500},
    {10712, 0, 1000}, {10772, 0, 500}, {10772, 0, 0}, {10772, 1, 0},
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
