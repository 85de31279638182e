#include "tools/DemoRaceScript.h"

#include "tools/DemoRaceDriver.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Two laps of the demo circuit from the last slot of the six-car grid, driven
// counter-clockwise at up to 22 m/s on the straights and 17 in the bends,
// passing right of the cones that stand across the lane just after the start
// line, with the five computer racers pulling away ahead and lapping the car on
// the way, among the race's traffic. The closed-loop driver of vexorun-demodrive
// (shell/tests/demodrive) made it in a boot-to-race run with the demo start-up log's settings and seed,
// looking at the car every 5 frames; the run it makes is the same each time the
// world steps the same way (a headless run on the virtual clock). When the race
// changes, run that tool in the demo data folder and put its lines here.
static const DemoPadChange sDemoRace[] = {
    {2, 0, -3500}, {2, 1, -10000}, {62, 0, -3000}, {97, 0, -2500}, {117, 0, -2000}, {142, 0, -1500}, {167, 0, -1000},
    {192, 0, -500}, {202, 0, 0}, {212, 0, 500}, {217, 0, 1000}, {227, 0, 1500}, {242, 0, 2000}, {252, 0, 2500},
    {267, 0, 3000}, {272, 1, -9500}, {277, 1, -9000}, {282, 0, 2500}, {282, 1, -8500}, {287, 1, -8000},
    {302, 0, 2000}, {302, 1, -7500}, {312, 1, -7000}, {327, 0, 1500}, {327, 1, -6500}, {347, 0, 1000},
    {362, 1, -6000}, {367, 0, 500}, {367, 1, -5500}, {372, 1, -5000}, {387, 1, -4500}, {407, 0, 0}, {417, 1, -4000},
    {422, 0, -500}, {432, 0, -1000}, {442, 0, -1500}, {442, 1, -3500}, {452, 0, -2000}, {462, 0, -2500},
    {482, 0, -3000}, {482, 1, -3000}, {492, 0, -2500}, {512, 0, -2000}, {527, 0, -1500}, {527, 1, -2500},
    {547, 0, -1000}, {567, 0, -500}, {602, 0, 0}, {632, 1, -2000}, {637, 0, 500}, {637, 1, -500}, {642, 1, -1000},
    {652, 1, -500}, {712, 0, 1000}, {722, 0, 500}, {747, 1, 0}, {787, 0, 0}, {797, 1, -500}, {832, 0, -500},
    {857, 1, -1000}, {912, 1, -1500}, {922, 1, 5500}, {937, 1, 5000}, {947, 1, 4500}, {962, 1, 4000}, {972, 0, -1000},
    {977, 1, 3500}, {992, 1, 3000}, {1012, 1, 2500}, {1022, 0, -1500}, {1037, 1, 2000}, {1047, 1, 500},
    {1067, 0, -2000}, {1077, 1, 0}, {1112, 0, -2500}, {1132, 1, -500}, {1162, 0, -3000}, {1177, 1, -1000},
    {1182, 1, -1500}, {1192, 1, -2000}, {1222, 1, -2500}, {1242, 0, -3500}, {1272, 1, -2000}, {1277, 1, -2500},
    {1352, 0, -4000}, {1372, 1, -2000}, {1377, 0, -3500}, {1377, 1, -2500}, {1427, 0, -4000}, {1437, 0, -3500},
    {1472, 0, -4000}, {1472, 1, -2000}, {1477, 1, -2500}, {1487, 0, -3500}, {1577, 1, -2000}, {1582, 1, -2500},
    {1652, 0, -4000}, {1652, 1, -2000}, {1657, 1, -2500}, {1692, 0, -3500}, {1692, 1, -2000}, {1697, 1, -2500},
    {1792, 1, -2000}, {1797, 1, -2500}, {1887, 1, -2000}, {1892, 1, -2500}, {1987, 1, -2000}, {1992, 1, -2500},
    {2017, 0, -3000}, {2022, 0, -3500}, {2032, 0, -3000}, {2037, 0, -3500}, {2057, 0, -3000}, {2062, 0, -3500},
    {2072, 0, -3000}, {2077, 0, -3500}, {2082, 1, -2000}, {2087, 1, -2500}, {2107, 0, -3000}, {2117, 0, -3500},
    {2132, 0, -3000}, {2172, 1, -2000}, {2177, 1, -2500}, {2187, 0, -2500}, {2217, 0, -2000}, {2242, 0, -1500},
    {2247, 1, -10000}, {2252, 1, -9500}, {2257, 1, -9000}, {2262, 1, -8500}, {2272, 1, -8000}, {2277, 0, -1000},
    {2282, 1, -7500}, {2292, 1, -7000}, {2307, 1, -6500}, {2327, 0, -500}, {2337, 1, -6000}, {2342, 1, -5500},
    {2352, 1, -5000}, {2372, 1, -4500}, {2397, 1, -4000}, {2422, 1, -3500}, {2457, 1, -3000}, {2482, 0, 0},
    {2507, 1, -2500}, {2602, 1, -2000}, {2677, 0, 500}, {2737, 0, 0}, {2762, 0, 500}, {2782, 0, 0}, {2822, 0, 500},
    {2837, 0, 0}, {2907, 0, 500}, {2917, 0, 0}, {3107, 0, 500}, {3112, 0, 0}, {3482, 1, 5500}, {3487, 1, 5000},
    {3502, 1, 4500}, {3512, 1, 4000}, {3527, 1, 3500}, {3547, 1, 3000}, {3562, 0, -500}, {3567, 1, 2500},
    {3582, 0, -1000}, {3592, 1, 2000}, {3602, 0, -1500}, {3602, 1, 500}, {3627, 1, 0}, {3632, 0, -2000},
    {3662, 0, -2500}, {3682, 1, -500}, {3697, 0, -3000}, {3727, 1, -1000}, {3737, 1, -1500}, {3742, 1, -2000},
    {3757, 0, -3500}, {3777, 1, -2500}, {3857, 0, -4000}, {3892, 0, -3500}, {3897, 1, -2000}, {3902, 1, -2500},
    {3922, 0, -4000}, {3932, 0, -3500}, {3947, 0, -4000}, {3957, 0, -3500}, {4002, 0, -4000}, {4002, 1, -2000},
    {4007, 1, -2500}, {4012, 0, -3500}, {4102, 0, -4000}, {4102, 1, -2000}, {4107, 0, -3500}, {4107, 1, -2500},
    {4197, 1, -2000}, {4202, 1, -2500}, {4217, 0, -4000}, {4257, 0, -3500}, {4302, 1, -2000}, {4307, 1, -2500},
    {4402, 1, -2000}, {4407, 1, -2500}, {4497, 1, -2000}, {4502, 1, -2500}, {4547, 0, -3000}, {4557, 0, -3500},
    {4567, 0, -3000}, {4572, 0, -3500}, {4582, 1, -2000}, {4587, 1, -2500}, {4592, 0, -3000}, {4597, 0, -3500},
    {4607, 0, -3000}, {4612, 0, -3500}, {4647, 0, -3000}, {4652, 0, -3500}, {4677, 1, -2000}, {4682, 0, -3000},
    {4682, 1, -2500}, {4752, 0, -2500}, {4767, 1, -2000}, {4772, 1, -2500}, {4777, 0, -2000}, {4807, 0, -1500},
    {4807, 1, -10000}, {4812, 1, -9500}, {4817, 1, -9000}, {4822, 1, -8500}, {4832, 1, -8000}, {4842, 0, -1000},
    {4842, 1, -7500}, {4852, 1, -7000}, {4867, 1, -6500}, {4882, 1, -6000}, {4887, 1, -6500}, {4892, 0, -500},
    {4907, 1, -6000}, {4912, 1, -5500}, {4917, 1, -5000}, {4937, 1, -4500}, {4957, 1, -4000}, {4982, 1, -3500},
    {5017, 1, -3000}, {5022, 0, 0}, {5067, 1, -2500}, {5167, 1, -2000}, {5197, 0, 500}, {5282, 0, 0}, {5312, 0, 500},
    {5337, 0, 1000}, {5352, 0, 1500}, {5367, 0, 2000}, {5412, 0, 1500}, {5427, 0, 1000}, {5442, 0, 500}, {5462, 0, 0},
    {5492, 0, -500}, {5522, 0, -1000}, {5537, 0, -1500}, {5547, 0, -2000}, {5557, 0, -2500}, {5577, 0, -3000},
    {5607, 0, -2500}, {5622, 0, -2000}, {5632, 0, -1500}, {5647, 0, -1000}, {5667, 0, -500}, {5692, 0, 0},
    {5727, 0, 500}, {5762, 0, 1000}, {5877, 0, 500}, {6047, 1, 5500}, {6052, 1, 5000}, {6067, 1, 4500},
    {6077, 1, 4000}, {6092, 0, 0}, {6092, 1, 3500}, {6112, 1, 3000}, {6122, 0, -500}, {6127, 1, 2500},
    {6147, 0, -1000}, {6152, 1, 2000}, {6162, 0, -1500}, {6167, 1, 500}, {6187, 1, 0}, {6192, 0, -2000},
    {6222, 0, -2500}, {6242, 1, -500}, {6257, 0, -3000}, {6287, 1, -1000}, {6297, 1, -1500}, {6302, 1, -2000},
    {6317, 0, -3500}, {6337, 1, -2500}, {6407, 0, -4000}, {6447, 0, -3500}, {6462, 1, -2000}, {6467, 1, -2500},
    {6482, 0, -4000}, {6502, 0, -3500}, {6567, 0, -4000}, {6567, 1, -2000}, {6572, 1, -2500}, {6582, 0, -3500},
    {6667, 1, -2000}, {6672, 1, -2500}, {6762, 1, -2000}, {6767, 1, -2500}, {6782, 0, -4000}, {6817, 0, -3500},
    {6872, 1, -2000}, {6877, 1, -2500}, {6967, 1, -2000}, {6972, 1, -2500}, {7067, 1, -2000}, {7072, 1, -2500},
    {7162, 1, -2000}, {7167, 1, -2500}, {7177, 0, -3000}, {7197, 0, -3500}, {7252, 0, -3000}, {7257, 1, -2000},
    {7262, 1, -2500}, {7317, 0, -2500}, {7342, 0, -2000}, {7342, 1, -2000}, {7347, 1, -2500}, {7372, 0, -1500},
    {7377, 1, -10000}, {7382, 1, -9500}, {7387, 1, -9000}, {7392, 1, -8500}, {7402, 0, -1000}, {7402, 1, -8000},
    {7412, 1, -7500}, {7422, 1, -7000}, {7437, 1, -6500}, {7457, 0, -500}, {7472, 1, -6000}, {7477, 1, -5500},
    {7482, 1, -5000}, {7507, 1, -4500}, {7527, 1, -4000}, {7557, 1, -3500}, {7592, 1, -3000}, {7617, 0, 0},
    {7637, 1, -2500}, {7737, 1, -2000}, {7812, 0, 500}, {7877, 0, 0}, {7902, 0, 500}, {7917, 0, 0}, {7952, 0, 500},
    {7967, 0, 0}, {8037, 0, 500}, {8047, 0, 0}, {8237, 0, 500}, {8242, 0, 0}, {8612, 1, 5500}, {8617, 1, 5000},
    {8632, 1, 4500}, {8642, 1, 4000}, {8662, 1, 3500}, {8677, 1, 3000}, {8687, 0, -500}, {8697, 1, 2500},
    {8712, 0, -1000}, {8717, 1, 2000}, {8732, 0, -1500}, {8732, 1, 500}, {8757, 0, -2000}, {8757, 1, 0},
    {8787, 0, -2500}, {8812, 1, -500}, {8822, 0, -3000}, {8862, 1, -1000}, {8867, 1, -1500}, {8872, 1, -2000},
    {8887, 0, -3500}, {8907, 1, -2500}, {8982, 0, -4000}, {9012, 0, -3500}, {9012, 1, -2000}, {9017, 1, -2500},
    {9047, 0, -4000}, {9067, 0, -3500}, {9112, 1, -2000}, {9117, 0, -4000}, {9117, 1, -2500}, {9132, 0, -3500},
    {9212, 1, -2000}, {9217, 1, -2500}, {9312, 1, -2000}, {9317, 1, -2500}, {9342, 0, -4000}, {9382, 0, -3500},
    {9417, 1, -2000}, {9422, 1, -2500}, {9512, 1, -2000}, {9517, 1, -2500}, {9612, 1, -2000}, {9617, 1, -2500},
    {9707, 1, -2000}, {9712, 1, -2500}, {9732, 0, -3000}, {9737, 0, -3500}, {9742, 0, -3000}, {9752, 0, -3500},
    {9797, 0, -3000}, {9802, 1, -2000}, {9807, 0, -3500}, {9807, 1, -2500}, {9812, 0, -3000}, {9882, 0, -2500},
    {9892, 1, -2000}, {9897, 1, -2500}, {9907, 0, -2000}, {9937, 0, -1500}, {9937, 1, -10000}, {9942, 1, -9500},
    {9947, 1, -9000}, {9952, 1, -8500}, {9962, 1, -8000}, {9967, 0, -1000}, {9972, 1, -7500}, {9982, 1, -7000},
    {9997, 1, -6500}, {10017, 0, -500}, {10027, 1, -6000}, {10032, 1, -5500}, {10042, 1, -5000}, {10067, 1, -4500},
    {10087, 1, -4000}, {10117, 1, -3500}, {10152, 1, -3000}, {10157, 0, 0}, {10197, 1, -2500}, {10297, 1, -2000},
    {10337, 0, 500}, {10407, 0, 0}, {10427, 0, 500}, {10442, 0, 0}, {10457, 0, 500}, {10467, 0, 1000},
    {10482, 0, 1500}, {10497, 0, 2000}, {10522, 0, 2500}, {10527, 0, 2000}, {10542, 0, 1500}, {10547, 0, 0},
    {10547, 1, 0},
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
