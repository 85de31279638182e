#pragma once
// The line an AI car drives on and where on it: the line (the racing line 0,
// or a traffic lane 2..5; -1 none), the lateral offset from it that the car
// moves toward, and how fast it may move sideways (metres per metre along the
// route; DRIVING_RATE_JUMP takes the offset at once). Actions change it and
// build their drive targets from it.
#include <cstdint>

struct SnapshotStream;

enum
{
    DRIVING_LINE_NONE = -1,
    DRIVING_LINE_RACING = 0,
    DRIVING_LINE_FIRST_LANE = 2,
    DRIVING_LINE_LAST_LANE = 5,
};

// The rate of a jump: the offset is taken at the first point.
static const float DRIVING_RATE_JUMP = 999.0f;
// The rate at which a car eases onto a line it is set to.
static const float DRIVING_RATE_SET_LINE = 0.151f;

struct DrivingChoice
{
    int32_t Line = DRIVING_LINE_NONE;
    float Offset = 0.0f;
    float Rate = 0.0f;
    int32_t Stamp = 0;  // world ticks of the jump chosen; 0 or 0x7FFFFFFF unset

    // Stores the three; a jump stamps now unless a stamp is set, any other
    // rate clears the stamp.
    void Set(int line, float offset, float rate);
    // The line at offset 0, eased onto at DRIVING_RATE_SET_LINE; no stamp.
    void SetLine(int line);
    bool IsJump() const;
    bool IsStampSet() const;
    // Block "DrivingChoice": the line as a 4-byte integer, then the offset,
    // the rate and the stamp.
    void DoSnapshot(SnapshotStream *stream);
};

// Whether a line index names a traffic lane (2..5).
inline bool IsTrafficLane(int line)
{
    return line >= DRIVING_LINE_FIRST_LANE && line <= DRIVING_LINE_LAST_LANE;
}
