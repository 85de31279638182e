#include "tools/DemoRaceScript.h"

#include "tools/DemoRaceDriver.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Two laps of the demo circuit from the last slot of the six-car grid, driven
// counter-clockwise at up to 22 m/s on the straights and 17 in the bends,
// passing right of the cones that stand across the lane just after the start
// line, with the five computer racers pulling away ahead and lapping the car on
// the way. The closed-loop driver of vexorun-demodrive (shell/tests/demodrive)
// made it in a boot-to-race run with the demo start-up log's settings and seed,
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
    {647, 1, -500}, {737, 1, 0}, {782, 0, 0}, {797, 1, -500}, {827, 0, -500}, {852, 1, -1000}, {912, 1, -1500},
    {922, 1, 5500}, {937, 1, 5000}, {947, 1, 4500}, {962, 1, 4000}, {972, 0, -1000}, {977, 1, 3500}, {992, 1, 3000},
    {1012, 1, 2500}, {1022, 0, -1500}, {1037, 1, 2000}, {1047, 1, 500}, {1067, 0, -2000}, {1072, 1, 0},
    {1107, 0, -2500}, {1132, 1, -500}, {1167, 0, -3000}, {1177, 1, -1000}, {1182, 1, -1500}, {1192, 1, -2000},
    {1222, 1, -2500}, {1247, 0, -3500}, {1287, 1, -2000}, {1292, 1, -2500}, {1357, 0, -4000}, {1382, 0, -3500},
    {1392, 1, -2000}, {1397, 1, -2500}, {1427, 0, -4000}, {1442, 0, -3500}, {1492, 1, -2000}, {1497, 0, -4000},
    {1497, 1, -2500}, {1502, 0, -3500}, {1537, 0, -4000}, {1542, 0, -3500}, {1592, 1, -2000}, {1597, 1, -2500},
    {1652, 0, -4000}, {1702, 0, -3500}, {1702, 1, -2000}, {1707, 1, -2500}, {1802, 1, -2000}, {1807, 1, -2500},
    {1897, 1, -2000}, {1902, 1, -2500}, {1947, 0, -3000}, {1962, 0, -3500}, {1992, 1, -2000}, {1997, 1, -2500},
    {2002, 0, -3000}, {2017, 0, -3500}, {2082, 0, -3000}, {2087, 0, -3500}, {2087, 1, -2000}, {2092, 1, -2500},
    {2107, 0, -3000}, {2112, 0, -3500}, {2122, 0, -3000}, {2177, 1, -2000}, {2182, 1, -2500}, {2192, 0, -2500},
    {2217, 0, -2000}, {2247, 0, -1500}, {2247, 1, -10000}, {2252, 1, -9500}, {2257, 1, -9000}, {2262, 1, -8500},
    {2272, 1, -8000}, {2277, 0, -1000}, {2282, 1, -7500}, {2292, 1, -7000}, {2307, 1, -6500}, {2332, 0, -500},
    {2337, 1, -6000}, {2342, 1, -5500}, {2352, 1, -5000}, {2372, 1, -4500}, {2397, 1, -4000}, {2422, 1, -3500},
    {2452, 0, 0}, {2457, 1, -3000}, {2507, 1, -2500}, {2602, 1, -2000}, {2617, 0, 500}, {2707, 0, 0}, {2737, 0, 500},
    {2752, 0, 0}, {2787, 0, 500}, {2797, 0, 0}, {2852, 0, 500}, {2862, 0, 0}, {3052, 0, 500}, {3057, 0, 0},
    {3482, 1, 5500}, {3487, 1, 5000}, {3502, 1, 4500}, {3512, 1, 4000}, {3532, 1, 3500}, {3547, 1, 3000},
    {3562, 0, -500}, {3567, 1, 2500}, {3582, 0, -1000}, {3587, 1, 2000}, {3602, 0, -1500}, {3602, 1, 500},
    {3627, 0, -2000}, {3627, 1, 0}, {3662, 0, -2500}, {3682, 1, -500}, {3697, 0, -3000}, {3732, 1, -1000},
    {3737, 1, -1500}, {3742, 1, -2000}, {3767, 0, -3500}, {3777, 1, -2500}, {3847, 0, -4000}, {3882, 0, -3500},
    {3882, 1, -2000}, {3887, 1, -2500}, {3912, 0, -4000}, {3927, 0, -3500}, {3957, 0, -4000}, {3972, 0, -3500},
    {3987, 1, -2000}, {3992, 1, -2500}, {4042, 0, -4000}, {4047, 0, -3500}, {4087, 1, -2000}, {4092, 1, -2500},
    {4142, 0, -4000}, {4147, 0, -3500}, {4187, 1, -2000}, {4192, 1, -2500}, {4212, 0, -4000}, {4252, 0, -3500},
    {4312, 1, -2000}, {4317, 1, -2500}, {4407, 1, -2000}, {4412, 1, -2500}, {4502, 1, -2000}, {4507, 1, -2500},
    {4547, 0, -3000}, {4562, 0, -3500}, {4602, 0, -3000}, {4602, 1, -2000}, {4607, 0, -3500}, {4607, 1, -2500},
    {4617, 0, -3000}, {4622, 0, -3500}, {4642, 0, -3000}, {4647, 0, -3500}, {4682, 0, -3000}, {4692, 1, -2000},
    {4697, 1, -2500}, {4752, 0, -2500}, {4777, 0, -2000}, {4782, 1, -2000}, {4787, 1, -2500}, {4807, 0, -1500},
    {4807, 1, -10000}, {4812, 1, -9500}, {4817, 1, -9000}, {4822, 1, -8500}, {4832, 1, -8000}, {4837, 0, -1000},
    {4842, 1, -7500}, {4852, 1, -7000}, {4867, 1, -6500}, {4892, 0, -500}, {4897, 1, -6000}, {4902, 1, -5500},
    {4912, 1, -5000}, {4937, 1, -4500}, {4957, 1, -4000}, {4987, 1, -3500}, {5022, 1, -3000}, {5037, 0, 0},
    {5067, 1, -2500}, {5167, 1, -2000}, {5222, 0, 500}, {5297, 0, 0}, {5322, 0, 500}, {5337, 0, 1000},
    {5352, 0, 1500}, {5367, 0, 2000}, {5392, 0, 2500}, {5397, 0, 2000}, {5412, 0, 1500}, {5427, 0, 1000},
    {5442, 0, 500}, {5462, 0, 0}, {5492, 0, -500}, {5522, 0, -1000}, {5537, 0, -1500}, {5547, 0, -2000},
    {5557, 0, -2500}, {5577, 0, -3000}, {5607, 0, -2500}, {5622, 0, -2000}, {5632, 0, -1500}, {5647, 0, -1000},
    {5667, 0, -500}, {5692, 0, 0}, {5727, 0, 500}, {5762, 0, 1000}, {5877, 0, 500}, {6047, 1, 5500}, {6052, 1, 5000},
    {6067, 1, 4500}, {6077, 1, 4000}, {6092, 0, 0}, {6092, 1, 3500}, {6112, 1, 3000}, {6122, 0, -500},
    {6127, 1, 2500}, {6147, 0, -1000}, {6152, 1, 2000}, {6167, 0, -1500}, {6167, 1, 500}, {6187, 0, -2000},
    {6187, 1, 0}, {6217, 0, -2500}, {6242, 1, -500}, {6252, 0, -3000}, {6287, 1, -1000}, {6297, 1, -1500},
    {6302, 1, -2000}, {6317, 0, -3500}, {6337, 1, -2500}, {6402, 0, -4000}, {6432, 0, -3500}, {6452, 0, -4000},
    {6462, 0, -3500}, {6467, 0, -4000}, {6467, 1, -2000}, {6472, 0, -3500}, {6472, 1, -2500}, {6492, 0, -4000},
    {6502, 0, -3500}, {6537, 0, -4000}, {6552, 0, -3500}, {6567, 1, -2000}, {6572, 1, -2500}, {6667, 1, -2000},
    {6672, 1, -2500}, {6762, 1, -2000}, {6767, 1, -2500}, {6777, 0, -4000}, {6827, 0, -3500}, {6872, 1, -2000},
    {6877, 1, -2500}, {6967, 1, -2000}, {6972, 1, -2500}, {7067, 1, -2000}, {7072, 1, -2500}, {7092, 0, -3000},
    {7107, 0, -3500}, {7147, 0, -3000}, {7157, 0, -3500}, {7162, 1, -2000}, {7167, 1, -2500}, {7187, 0, -3000},
    {7197, 0, -3500}, {7247, 0, -3000}, {7257, 1, -2000}, {7262, 1, -2500}, {7317, 0, -2500}, {7342, 1, -2000},
    {7347, 0, -2000}, {7347, 1, -2500}, {7372, 0, -1500}, {7372, 1, -10000}, {7377, 1, -9500}, {7382, 1, -9000},
    {7387, 1, -8500}, {7397, 1, -8000}, {7407, 0, -1000}, {7407, 1, -7500}, {7417, 1, -7000}, {7432, 1, -6500},
    {7457, 0, -500}, {7467, 1, -6000}, {7472, 1, -5500}, {7477, 1, -5000}, {7502, 1, -4500}, {7522, 1, -4000},
    {7552, 1, -3500}, {7582, 1, -3000}, {7592, 0, 0}, {7632, 1, -2500}, {7727, 1, -2000}, {7772, 0, 500},
    {7857, 0, 0}, {7887, 0, 500}, {7902, 0, 0}, {7952, 0, 500}, {7962, 0, 0}, {8022, 0, 500}, {8032, 0, 0},
    {8387, 0, 500}, {8392, 0, 0}, {8612, 1, 5500}, {8617, 1, 5000}, {8632, 1, 4500}, {8642, 1, 4000}, {8657, 1, 3500},
    {8677, 1, 3000}, {8687, 0, -500}, {8697, 1, 2500}, {8707, 0, -1000}, {8717, 1, 2000}, {8732, 0, -1500},
    {8732, 1, 500}, {8757, 0, -2000}, {8757, 1, 0}, {8787, 0, -2500}, {8812, 1, -500}, {8822, 0, -3000},
    {8862, 1, -1000}, {8867, 1, -1500}, {8877, 1, -2000}, {8887, 0, -3500}, {8907, 1, -2500}, {8982, 0, -4000},
    {8992, 1, -2000}, {8997, 1, -2500}, {9012, 0, -3500}, {9037, 0, -4000}, {9052, 0, -3500}, {9087, 0, -4000},
    {9102, 0, -3500}, {9102, 1, -2000}, {9107, 1, -2500}, {9187, 0, -4000}, {9192, 0, -3500}, {9202, 1, -2000},
    {9207, 1, -2500}, {9297, 1, -2000}, {9302, 1, -2500}, {9337, 0, -4000}, {9387, 0, -3500}, {9397, 1, -2000},
    {9402, 1, -2500}, {9492, 1, -2000}, {9497, 1, -2500}, {9592, 1, -2000}, {9597, 1, -2500}, {9667, 0, -3000},
    {9682, 0, -3500}, {9687, 1, -2000}, {9692, 1, -2500}, {9707, 0, -3000}, {9712, 0, -3500}, {9722, 0, -3000},
    {9727, 0, -3500}, {9757, 0, -3000}, {9767, 0, -3500}, {9782, 1, -2000}, {9787, 1, -2500}, {9812, 0, -3000},
    {9872, 1, -2000}, {9877, 0, -2500}, {9877, 1, -2500}, {9907, 0, -2000}, {9932, 0, -1500}, {9937, 1, -10000},
    {9942, 1, -9500}, {9947, 1, -9000}, {9952, 1, -8500}, {9962, 1, -8000}, {9967, 0, -1000}, {9972, 1, -7500},
    {9982, 1, -7000}, {9997, 1, -6500}, {10017, 0, -500}, {10032, 1, -6000}, {10037, 1, -5500}, {10042, 1, -5000},
    {10067, 1, -4500}, {10087, 1, -4000}, {10092, 1, -5000}, {10102, 0, -1000}, {10102, 1, -5500}, {10107, 1, -5000},
    {10127, 1, -4500}, {10137, 1, -5000}, {10157, 1, -4500}, {10187, 1, -4000}, {10202, 0, -500}, {10217, 1, -3500},
    {10247, 1, -3000}, {10297, 1, -2500}, {10397, 1, -2000}, {10427, 0, 0}, {10472, 0, 500}, {10482, 0, 1000},
    {10497, 0, 1500}, {10512, 0, 2000}, {10547, 0, 1500}, {10552, 0, 0}, {10552, 1, 0},
};

// The pad the demo race is driven on: a pad the input layer knows by its ids, so
// that it has a start button. Besides the sticks the script presses button 10
// (index 9: start, which pauses a race), button 2 (index 1: accept in a menu)
// and button 4 (index 3: back in a menu), and steps through a menu on the hat
// (9000: right; -1: let go).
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
    HAT_RIGHT = 9000,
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
// statistics, the replay, quit) and opens it. The recording keeps no present
// to come back to, so the replay ends at once and leaves the race paused, the
// post-race menu behind the pause menu; the pause menu (resume, restart,
// options, quit) steps right to quit and accepts it and the question that
// follows, which ends the run.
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
    {"postracemenu",
     {{60, "hat", 0, HAT_RIGHT, "the pause menu: restart"},
      {120, "hat", 0, HAT_RIGHT, "options"},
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
    // The pause, among the stick changes of its frames.
    size_t at = text.find('\n', text.find("wait go\n"));
    for (const DemoPadChange &c : drive)
    {
        if (c.Frame > kPauseFrame) break;
        at = text.find('\n', at + 1);
    }
    std::string pause;
    AddPress(pause, {kPauseFrame, "button", PAD_START, 1, "pause"});
    AddPress(pause, {kPauseFrame + kResumeAfter, "button", PAD_BACK, 1, "back to the race"});
    text.insert(at + 1, pause);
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
