#include "tools/DemoFrontEndScript.h"

#include <iterator>

// Two laps of the circuit from the quick race's grid (three opponents ahead), driven by the
// closed-loop driver of vexorun-demodrive (shell/tests/demodrive) run with the front end's
// lead-in ("vexorun-demodrive <output> --front-end" in the demo data folder), looking at the car
// every 5 frames; frames count from "GO". When the race changes, run it again and put its lines
// here.
static const DemoPadChange sDrive[] = {
    {2, 0, 0},
};

std::vector<DemoPadChange> DemoFrontEndRaceDrive()
{
    return std::vector<DemoPadChange>(std::begin(sDrive), std::end(sDrive));
}
