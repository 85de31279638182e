#include "tools/DemoRaceScript.h"

#include "tools/DemoFrontEndScript.h"
#include "tools/DemoRaceDriver.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Two laps of the demo circuit from the last slot of the six-car grid, driven
// counter-clockwise at up to 22 m/s on the straights and 17 in the bends, 3 m
// right of the centre where the racing line runs, passing right of the cones
// that stand across the lane just after the start line, with the five
// computer racers pulling away ahead, moving across the road to pass the
// race's traffic as it comes up behind it. The closed-loop driver of vexorun-demodrive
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
    {1027, 0, -500}, {1027, 1, 2500}, {1047, 0, -1000}, {1052, 1, 2000}, {1062, 1, 500}, {1067, 0, -1500}, {1087, 1, 0},
    {1097, 0, -2000}, {1132, 0, -2500}, {1142, 1, -500}, {1182, 0, -3000}, {1192, 1, -1000}, {1197, 1, -1500},
    {1207, 1, -2000}, {1237, 1, -2500}, {1277, 0, -3500}, {1322, 1, -2000}, {1327, 1, -2500}, {1412, 1, -2000},
    {1417, 1, -2500}, {1512, 1, -2000}, {1517, 1, -2500}, {1607, 1, -2000}, {1612, 1, -2500}, {1702, 1, -2000},
    {1712, 1, -2500}, {1747, 1, -2000}, {1752, 1, -2500}, {1777, 0, -3000}, {1802, 0, -3500}, {1822, 0, -3000},
    {1842, 1, -2000}, {1847, 0, -3500}, {1847, 1, -2500}, {1867, 0, -3000}, {1887, 0, -3500}, {1897, 0, -3000},
    {1902, 0, -3500}, {1917, 0, -3000}, {1932, 0, -3500}, {1932, 1, -2000}, {1937, 1, -2500}, {1942, 0, -3000},
    {1947, 0, -3500}, {1952, 0, -3000}, {1967, 0, -3500}, {1997, 0, -3000}, {2012, 0, -3500}, {2027, 0, -3000},
    {2027, 1, -2000}, {2032, 0, -3500}, {2032, 1, -2500}, {2037, 0, -3000}, {2057, 0, -3500}, {2092, 0, -3000},
    {2102, 0, -3500}, {2112, 0, -3000}, {2117, 1, -2000}, {2122, 0, -3500}, {2122, 1, -2500}, {2137, 0, -3000},
    {2142, 0, -3500}, {2152, 0, -3000}, {2167, 0, -3500}, {2192, 0, -3000}, {2207, 1, -2000}, {2212, 1, -2500},
    {2257, 0, -2500}, {2287, 0, -2000}, {2292, 1, -2000}, {2297, 1, -2500}, {2317, 0, -1500}, {2322, 1, -10000},
    {2327, 1, -9500}, {2332, 1, -9000}, {2337, 1, -8500}, {2347, 1, -8000}, {2352, 0, -1000}, {2357, 1, -7500},
    {2372, 1, -7000}, {2382, 1, -6500}, {2407, 0, -500}, {2417, 1, -6000}, {2422, 1, -5500}, {2427, 1, -5000},
    {2452, 1, -4500}, {2472, 1, -4000}, {2502, 1, -3500}, {2537, 1, -3000}, {2557, 0, 0}, {2582, 1, -2500},
    {2682, 1, -2000}, {2752, 0, 500}, {2812, 0, 0}, {2837, 0, 500}, {2857, 0, 0}, {2897, 0, 500}, {2912, 0, 0},
    {2992, 0, 500}, {3002, 0, 0}, {3187, 0, 500}, {3192, 0, 0}, {3562, 1, 5500}, {3567, 1, 5000}, {3582, 1, 4500},
    {3592, 1, 4000}, {3607, 1, 3500}, {3627, 1, 3000}, {3637, 0, -500}, {3647, 1, 2500}, {3657, 0, -1000},
    {3667, 1, 2000}, {3682, 0, -1500}, {3682, 1, 500}, {3707, 0, -2000}, {3707, 1, 0}, {3742, 0, -2500},
    {3762, 1, -500}, {3787, 0, -3000}, {3812, 1, -1000}, {3817, 1, -1500}, {3827, 1, -2000}, {3857, 1, -2500},
    {3877, 0, -3500}, {3937, 1, -2000}, {3942, 1, -2500}, {4037, 1, -2000}, {4042, 1, -2500}, {4132, 1, -2000},
    {4137, 1, -2500}, {4232, 1, -2000}, {4237, 1, -2500}, {4302, 0, -3000}, {4312, 0, -3500}, {4312, 1, -2000},
    {4317, 1, -2500}, {4367, 1, -2000}, {4372, 1, -2500}, {4392, 0, -3000}, {4422, 0, -3500}, {4442, 0, -3000},
    {4452, 0, -3500}, {4462, 0, -3000}, {4462, 1, -2000}, {4467, 1, -2500}, {4472, 0, -3500}, {4477, 0, -3000},
    {4497, 0, -3500}, {4532, 0, -3000}, {4552, 0, -3500}, {4552, 1, -2000}, {4557, 1, -2500}, {4572, 0, -3000},
    {4582, 0, -3500}, {4592, 0, -3000}, {4607, 0, -3500}, {4627, 0, -3000}, {4647, 1, -2000}, {4652, 1, -2500},
    {4732, 1, -2000}, {4737, 1, -2500}, {4762, 0, -3500}, {4812, 0, -3000}, {4822, 1, -2000}, {4827, 1, -2500},
    {4872, 0, -2500}, {4902, 1, -2000}, {4907, 1, -2500}, {4912, 0, -2000}, {4937, 1, -10000}, {4942, 0, -1500},
    {4942, 1, -9500}, {4947, 1, -9000}, {4952, 1, -8500}, {4962, 1, -8000}, {4967, 0, -1000}, {4972, 1, -7500},
    {4987, 1, -7000}, {5002, 1, -6500}, {5027, 0, -500}, {5037, 1, -6000}, {5042, 1, -5500}, {5062, 1, -5000},
    {5087, 1, -4500}, {5112, 1, -4000}, {5142, 1, -3500}, {5177, 1, -3000}, {5222, 1, -2500}, {5307, 0, 0},
    {5317, 1, -2000}, {5472, 0, 500}, {5492, 0, 1000}, {5552, 0, 500}, {5567, 0, 0}, {5617, 0, -500}, {5677, 0, -1000},
    {5707, 0, -1500}, {5737, 0, -1000}, {5737, 1, -2500}, {5767, 0, -500}, {5772, 1, -2000}, {5837, 0, 0},
    {5892, 0, 500}, {5962, 1, -2500}, {6007, 1, -2000}, {6022, 0, 0}, {6042, 0, 500}, {6087, 0, 0}, {6112, 0, 500},
    {6132, 0, 0}, {6162, 0, 500}, {6177, 0, 0}, {6182, 1, 5000}, {6197, 1, 4500}, {6212, 1, 4000}, {6227, 1, 3500},
    {6242, 1, 3000}, {6257, 0, -500}, {6262, 1, 2500}, {6282, 0, -1000}, {6282, 1, 2000}, {6297, 1, 500},
    {6302, 0, -1500}, {6322, 1, 0}, {6327, 0, -2000}, {6362, 0, -2500}, {6377, 1, -500}, {6412, 0, -3000},
    {6427, 1, -1000}, {6432, 1, -1500}, {6442, 1, -2000}, {6472, 1, -2500}, {6497, 0, -3500}, {6537, 1, -2000},
    {6542, 1, -2500}, {6632, 1, -2000}, {6637, 1, -2500}, {6732, 1, -2000}, {6737, 1, -2500}, {6827, 1, -2000},
    {6832, 1, -2500}, {6922, 0, -3000}, {6922, 1, -2000}, {6927, 1, -2500}, {6937, 0, -3500}, {7012, 0, -3000},
    {7012, 1, -2000}, {7017, 1, -2500}, {7042, 0, -3500}, {7062, 0, -3000}, {7077, 0, -3500}, {7097, 0, -3000},
    {7107, 1, -2000}, {7112, 0, -3500}, {7112, 1, -2500}, {7122, 0, -3000}, {7132, 0, -3500}, {7142, 0, -3000},
    {7152, 0, -3500}, {7167, 0, -3000}, {7177, 0, -3500}, {7192, 0, -3000}, {7197, 0, -3500}, {7197, 1, -2000},
    {7202, 0, -3000}, {7202, 1, -2500}, {7222, 0, -3500}, {7252, 0, -3000}, {7262, 0, -3500}, {7277, 0, -3000},
    {7287, 0, -3500}, {7292, 1, -2000}, {7297, 1, -2500}, {7302, 0, -3000}, {7317, 0, -3500}, {7342, 0, -3000},
    {7357, 0, -3500}, {7382, 0, -3000}, {7382, 1, -2000}, {7387, 1, -2500}, {7397, 0, -3500}, {7412, 0, -3000},
    {7417, 0, -3500}, {7422, 0, -3000}, {7472, 1, -2000}, {7477, 1, -2500}, {7492, 0, -2500}, {7522, 0, -2000},
    {7552, 0, -1500}, {7552, 1, -2000}, {7557, 1, -10000}, {7562, 1, -9500}, {7567, 1, -9000}, {7572, 1, -8500},
    {7582, 0, -1000}, {7582, 1, -8000}, {7592, 1, -7500}, {7602, 1, -7000}, {7617, 1, -6500}, {7642, 0, -500},
    {7652, 1, -6000}, {7657, 1, -5500}, {7662, 1, -5000}, {7687, 1, -4500}, {7707, 1, -4000}, {7737, 1, -3500},
    {7767, 1, -3000}, {7782, 0, 0}, {7817, 1, -2500}, {7912, 1, -2000}, {7972, 0, 500}, {8047, 0, 0}, {8077, 0, 500},
    {8092, 0, 0}, {8132, 0, 500}, {8142, 0, 0}, {8197, 0, 500}, {8207, 0, 0}, {8387, 0, 500}, {8392, 0, 0},
    {8792, 1, 5500}, {8797, 1, 5000}, {8812, 1, 4500}, {8822, 1, 4000}, {8837, 1, 3500}, {8857, 1, 3000},
    {8872, 0, -500}, {8877, 1, 2500}, {8892, 0, -1000}, {8897, 1, 2000}, {8912, 0, -1500}, {8912, 1, 500}, {8937, 1, 0},
    {8942, 0, -2000}, {8967, 0, -2500}, {8982, 0, -3000}, {8992, 1, -500}, {9042, 1, -1000}, {9047, 1, -1500},
    {9052, 1, -2000}, {9077, 0, -3500}, {9087, 1, -2500}, {9187, 1, -2000}, {9192, 1, -2500}, {9287, 1, -2000},
    {9292, 1, -2500}, {9297, 0, -3000}, {9312, 0, -3500}, {9357, 0, -3000}, {9367, 0, -3500}, {9377, 1, -2000},
    {9382, 1, -2500}, {9392, 0, -3000}, {9402, 0, -3500}, {9432, 0, -3000}, {9437, 0, -3500}, {9447, 0, -3000},
    {9457, 0, -3500}, {9472, 1, -2000}, {9477, 1, -2500}, {9487, 0, -3000}, {9492, 0, -3500}, {9502, 0, -3000},
    {9512, 0, -3500}, {9562, 1, -2000}, {9567, 1, -2500}, {9662, 1, -2000}, {9667, 1, -2500}, {9722, 0, -3000},
    {9727, 0, -3500}, {9732, 0, -3000}, {9747, 0, -3500}, {9757, 1, -2000}, {9762, 1, -2500}, {9777, 0, -3000},
    {9782, 0, -3500}, {9787, 0, -3000}, {9802, 0, -3500}, {9847, 0, -3000}, {9852, 1, -2000}, {9857, 1, -2500},
    {9862, 0, -3500}, {9887, 0, -3000}, {9892, 0, -3500}, {9897, 0, -3000}, {9907, 0, -3500}, {9922, 0, -3000},
    {9922, 1, -5000}, {9927, 1, -4500}, {9932, 1, -4000}, {9957, 0, -3500}, {9977, 0, -3000}, {9982, 0, -3500},
    {10002, 1, -4500}, {10032, 1, -5000}, {10037, 1, -4500}, {10042, 1, -5000}, {10062, 1, -4500}, {10087, 1, -4000},
    {10117, 0, -3000}, {10117, 1, -3500}, {10122, 1, -4000}, {10132, 1, -4500}, {10142, 0, -2500}, {10157, 1, -4000},
    {10172, 1, -10000}, {10177, 0, -2000}, {10192, 1, -9500}, {10197, 1, -9000}, {10202, 1, -8500}, {10207, 0, -1500},
    {10212, 1, -8000}, {10222, 1, -7500}, {10232, 1, -7000}, {10242, 0, -1000}, {10247, 1, -6500}, {10282, 0, -500},
    {10282, 1, -5500}, {10292, 1, -5000}, {10317, 1, -4500}, {10342, 1, -4000}, {10362, 0, 0}, {10367, 1, -3500},
    {10402, 1, -3000}, {10447, 1, -2500}, {10467, 0, 500}, {10542, 1, 10000}, {10552, 0, 1000}, {10562, 1, 9500},
    {10567, 1, 9000}, {10572, 0, 500}, {10577, 1, 8500}, {10582, 1, 8000}, {10592, 1, 7500}, {10602, 1, 7000},
    {10607, 1, 6500}, {10617, 1, 6000}, {10627, 1, 5500}, {10632, 1, 5000}, {10642, 1, 4500}, {10657, 1, 4000},
    {10662, 0, 0}, {10672, 1, 3500}, {10687, 1, 3000}, {10707, 1, 2500}, {10727, 1, 2000}, {10742, 1, 500},
    {10757, 1, 0}, {10802, 1, -500}, {10827, 1, -10000}, {10872, 0, 500}, {10892, 1, -9500}, {10897, 1, -9000},
    {10902, 0, 0}, {10902, 1, 0}
};

// The pad the demo race is driven on: a pad the input layer knows by its ids, so
// that it has a start button. Besides the sticks the script presses button 10
// (index 9: start, which pauses a race), button 2 (index 1: accept in a menu)
// and button 4 (index 3: back in a menu, the camera button in a race), and steps
// through a menu on the hat (9000: right; -1: let go). The keyboard beside it
// types in the front end after the race (kDemoScriptDevices).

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
    HAT_LEFT = 27000,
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
// post-race menu comes back. It steps right to quit and accepts it; the
// question that follows comes with no focused, so left focuses yes and accept
// answers it, which goes back to the front end.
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
      {240, "button", PAD_ACCEPT, 1, "quit"}}},
    {"fe:UI_InGameDialog.fng",
     {{60, "hat", 0, HAT_LEFT, "yes"}, {120, "button", PAD_ACCEPT, 1, "yes, quit: the run ends"}}},
};

// Back in the front end its boot screens pass, the splash is pressed, and at
// the main menu the keyboard types Q and the pad accepts the quit question: the
// marketing screen ends the run.
static const DemoScriptScreen kBackInTheFrontEnd[] = {
    {"splash", {{100, kDemoPressAccept, "past the splash"}}},
    {"menu", {{120, kDemoPressTypedQ, "Q asks to quit"}}},
    {"fe:GenericDialog_SMALL.fng",
     {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, quit: the marketing screen ends the run"}}},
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
    // The pad with a start button in place of the plain one, and the keyboard.
    const std::string plain = "device gamepad\n";
    text.replace(text.find(plain), plain.size(), kDemoScriptDevices);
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
    AppendDemoScriptScreens(text, kBackInTheFrontEnd, (int)std::size(kBackInTheFrontEnd));
    return text;
}

void AppendDemoRaceScript(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoRaceInputScript();
    files.push_back({"DemoRace.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
}
