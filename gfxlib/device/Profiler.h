// The graphics library's profiler: per frame, the processor time spent in
// named sections, kept over the last 32 frames, and a bar graph of them
// drawn over the picture. Sections are static objects that register
// themselves; a scope starts and stops a section's clock, pausing the scope
// it interrupts. The frame ends at every present of a context but the first.
// The clock is the platform's high-resolution counter unless a test gives
// another.
#pragma once

#include <cstdint>

namespace ZJGL
{

struct View;

constexpr int PROFILE_FRAMES = 32;
constexpr int PROFILE_BAR_HEIGHT = 40;
constexpr int PROFILE_ROW_STEP = 34;
constexpr int PROFILE_GRAPH_X = 40;
constexpr int PROFILE_GRAPH_Y = 380;

struct ProfileSection
{
    const char *Name;
    uint64_t Times[PROFILE_FRAMES];   // counts per frame (ring)
    uint64_t TimeSum;
    float Heights[PROFILE_FRAMES];    // bar heights (ring)
    float HeightSum;
    uint32_t Color;                   // ARGB
    uint64_t FrameTime;               // counted in the current frame
    uint64_t MostTime;
    float MostHeight;
    int32_t IdleFrames;               // frames without time, up to 32
    uint64_t HiddenUntil;             // counter value until which it is not drawn
    ProfileSection *Next;

    // Registers the section (newest first).
    ProfileSection(const char *name, uint32_t color);
};

struct ProfileScope
{
    ProfileSection *Section;
    ProfileScope *Enclosing;
    uint64_t Start;
    bool Running;
};

// The graph's display: off, bars of the sections' average heights, or line
// graphs of their 32 heights.
enum
{
    PROFILE_DISPLAY_OFF = 0,
    PROFILE_DISPLAY_BARS = 1,
    PROFILE_DISPLAY_LINES = 2,
};

struct Profiler
{
    ProfileSection *Sections;
    ProfileScope *Current;
    uint32_t RingIndex;
    ProfileSection *Selected;
    uint32_t SelectFrames;           // frames since the selection moved
    int32_t Display;
    int32_t GraphX;
    int32_t GraphY;
    int32_t GraphWidth;
    uint64_t LastFrameEnd;
    bool Started;                    // a first present was seen
    uint64_t (*ReadCounter)();
};

extern Profiler gProfiler;
extern ProfileSection gProfilerSection;   // "PROFILER": the frame end itself
extern ProfileSection gUnprofiledSection; // "UNPROFILED": time outside every other scope

// Opens the "UNPROFILED" scope; the clock is the given one, or the
// platform's counter when null.
void ProfilerStart(uint64_t (*readCounter)());
// Closes every scope and clears the rings.
void ProfilerStop();

// Starts a section's scope, pausing the current one (ignored while the
// profiler's own scope runs).
void ProfileScopeBegin(ProfileScope *scope, ProfileSection *section);
// Stops it and resumes the scope it paused; a scope that does not run only unlinks.
void ProfileScopeEnd(ProfileScope *scope);

// The frame's end: each section's time and bar height (time / frame time x
// 40) go into the rings at the ring index, which advances modulo 32; the
// graph is drawn when the display is on. The first call only starts the
// first frame.
void ProfilerFrameEnd();

// Draws the graph through the profiler's view and the immediate batcher;
// returns the sections drawn.
uint32_t ProfilerDrawGraph();

// A view goes: the profiler makes itself another when it was its own.
void ProfilerForgetView(View *view);

} // namespace ZJGL
