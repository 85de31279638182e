#pragma once
// STAND-IN: the choice's fields alone, as the goals read them; the AI driving work brings the choice with its operations and block.
// The line an AI car drives on and where on it: the line (the racing line 0,
// or a traffic lane 2..5; -1 none), the lateral offset from it, and how fast
// it may move sideways.
#include <cstdint>

enum
{
    DRIVING_LINE_NONE = -1,
    DRIVING_LINE_RACING = 0,
    DRIVING_LINE_FIRST_LANE = 2,
    DRIVING_LINE_LAST_LANE = 5,
};

// The rate at which a car eases onto a line it is set to.
static const float DRIVING_RATE_SET_LINE = 0.151f;

struct DrivingChoice
{
    int32_t Line = DRIVING_LINE_NONE;
    float Offset = 0.0f;
    float Rate = 0.0f;
    int32_t Stamp = 0;

    // The line at offset 0, eased onto at DRIVING_RATE_SET_LINE; no stamp.
    void SetLine(int line)
    {
        Line = line;
        Offset = 0.0f;
        Rate = DRIVING_RATE_SET_LINE;
        Stamp = 0;
    }
};

// Whether a line index names a traffic lane (2..5).
inline bool IsTrafficLane(int line)
{
    return line >= DRIVING_LINE_FIRST_LANE && line <= DRIVING_LINE_LAST_LANE;
}
