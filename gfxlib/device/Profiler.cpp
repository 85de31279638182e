/*
 * Measures how much of each frame the named sections take and shows it as a graph and text. Scopes
 * form a stack through their Enclosing links, and time goes to the innermost one. At each frame
 * end the section times move into rings of recent frames with running sums, from which the graph
 * is drawn through gBatcher in a view of the profiler's own. The stack, section list and view are
 * global and have no locking, so calls must come from one thread at a time.
 */
#include "gfxlib/device/Profiler.h"

#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/device/DeviceLayer.h"
#include "gfxlib/device/DeviceView.h"
#include "gfxlib/device/GraphicsContext.h"
#include "gfxlib/device/ImmediateBatcher.h"
#include "platform/Clock.h"

namespace ZJGL
{

// Zero until ProfilerStart: sections may register before anything else runs.
Profiler gProfiler;
ProfileSection gProfilerSection("PROFILER", 0xFF00AAAA);
ProfileSection gUnprofiledSection("UNPROFILED", 0xFFFFFF50);

// Lies at the bottom of the stack from ProfilerStart on and takes the time no other scope claims.
static ProfileScope sUnprofiledScope;
static ProfileScope sProfilerScope;
static View *sView;
static GraphicsContext *sViewContext;

constexpr uint32_t SELECT_FRAMES = 32; // frames between two moves of the selection
constexpr float BOX_WIDTH = 32.0f;
constexpr int VIRTUAL_WIDTH = 640;
constexpr int VIRTUAL_HEIGHT = 480;

static const uint32_t kSelectedBox = 0xFF505050;
static const uint32_t kBox = 0xFF000000;

// Links the section in at the head of the list. The list holds a plain pointer, so a section must
// live as long as the profiler uses it.
ProfileSection::ProfileSection(const char *name, uint32_t color)
    : Name(name), Times{}, TimeSum(0), Heights{}, HeightSum(0.0f), Color(color), FrameTime(0), MostTime(0),
      MostHeight(0.0f), IdleFrames(0), HiddenUntil(0), Next(gProfiler.Sections)
{
    gProfiler.Sections = this;
}

static uint64_t Now()
{
    return gProfiler.ReadCounter != nullptr ? gProfiler.ReadCounter() : PlatformReadCounter();
}

// Adds the scope's time since its start to its section and stops its clock.
static void Pause(ProfileScope *scope, uint64_t now)
{
    // A scope already paused adds nothing, so its time is not counted twice.
    if (!scope->Running)
        return;
    scope->Section->FrameTime += now - scope->Start;
    scope->Running = false;
}

// Pauses the enclosing scope and starts this one. If an outer scope starts at 100, an inner one
// runs from 130 to 150 and the outer ends at 180, the inner section gets 20 and the outer 30 + 30
// = 60.
void ProfileScopeBegin(ProfileScope *scope, ProfileSection *section)
{
    // Scopes opened while the profiler itself works are refused, so that work stays in its own
    // section. The matching end finds the scope not running and adds no time.
    if (gProfiler.Current == &sProfilerScope && scope != &sProfilerScope)
        return;
    const uint64_t now = Now();
    scope->Enclosing = gProfiler.Current;
    if (scope->Enclosing != nullptr)
        Pause(scope->Enclosing, now);
    scope->Section = section;
    scope->Start = now;
    scope->Running = true;
    gProfiler.Current = scope;
}

void ProfileScopeEnd(ProfileScope *scope)
{
    if (!scope->Running)
    {
        if (gProfiler.Current == scope)
            gProfiler.Current = scope->Enclosing;
        scope->Enclosing = nullptr;
        return;
    }
    const uint64_t now = Now();
    Pause(scope, now);
    if (gProfiler.Current == scope)
    {
        // The enclosing scope resumes at the same reading that closed this one, so no time falls
        // between them.
        gProfiler.Current = scope->Enclosing;
        if (scope->Enclosing != nullptr)
        {
            scope->Enclosing->Start = now;
            scope->Enclosing->Running = true;
        }
    }
    scope->Enclosing = nullptr;
}

void ProfilerStart(uint64_t (*readCounter)())
{
    ProfilerStop();
    // Must be set before the first scope begins, because that scope reads the clock at once.
    gProfiler.ReadCounter = readCounter;
    gProfiler.Display = PROFILE_DISPLAY_OFF;
    gProfiler.GraphX = PROFILE_GRAPH_X;
    gProfiler.GraphY = PROFILE_GRAPH_Y;
    gProfiler.GraphWidth = VIRTUAL_WIDTH - 2 * PROFILE_GRAPH_X;
    ProfileScopeBegin(&sUnprofiledScope, &gUnprofiledSection);
}

void ProfilerStop()
{
    while (gProfiler.Current != nullptr)
    {
        ProfileScope *scope = gProfiler.Current;
        // A scope object may outlive the stop; with Running cleared, its later end adds no time.
        scope->Running = false;
        gProfiler.Current = scope->Enclosing;
        scope->Enclosing = nullptr;
    }
    for (ProfileSection *s = gProfiler.Sections; s != nullptr; s = s->Next)
    {
        for (int i = 0; i < PROFILE_FRAMES; i++)
        {
            s->Times[i] = 0;
            s->Heights[i] = 0.0f;
        }
        s->TimeSum = s->FrameTime = s->MostTime = 0;
        s->HeightSum = s->MostHeight = 0.0f;
        s->IdleFrames = 0;
        s->HiddenUntil = 0;
    }
    DestroyView(sView);
    sView = nullptr;
    sViewContext = nullptr;
    // Sections register in their constructors, once, so the list has to survive the reset.
    ProfileSection *sections = gProfiler.Sections;
    gProfiler = Profiler();
    gProfiler.Sections = sections;
}

void ProfilerFrameEnd()
{
    const uint64_t now = Now();
    if (!gProfiler.Started)
    {
        // The first frame starts here: time counted before it belongs to no frame.
        gProfiler.Started = true;
        gProfiler.LastFrameEnd = now;
        for (ProfileSection *s = gProfiler.Sections; s != nullptr; s = s->Next)
            s->FrameTime = 0;
        // The running scope started before this frame, so its clock restarts along with the
        // cleared times.
        if (gProfiler.Current != nullptr && gProfiler.Current->Running)
            gProfiler.Current->Start = now;
        return;
    }
    const uint64_t frameTime = now - gProfiler.LastFrameEnd;
    gProfiler.LastFrameEnd = now;
    // Besides timing the profiler, this pauses the current scope and so books its time before the
    // sections are read below.
    ProfileScopeBegin(&sProfilerScope, &gProfilerSection);
    const uint32_t at = gProfiler.RingIndex;
    for (ProfileSection *s = gProfiler.Sections; s != nullptr; s = s->Next)
    {
        float height = 0.0f;
        if (s->FrameTime > 0)
        {
            // A section that took a quarter of the frame gets a quarter of PROFILE_BAR_HEIGHT. A
            // frame of zero ticks gives height 0 instead of a division by zero.
            height = frameTime > 0 ? (float)s->FrameTime / (float)frameTime * (float)PROFILE_BAR_HEIGHT : 0.0f;
            if (s->FrameTime > s->MostTime)
                s->MostTime = s->FrameTime;
            if (height > s->MostHeight)
                s->MostHeight = height;
            s->IdleFrames = 0;
        }
        else if (s->IdleFrames < PROFILE_FRAMES)
        {
            s->IdleFrames++;
        }
        // Swaps the oldest frame's value for the new one in the sum, so the ring slot must be read
        // before it is overwritten.
        s->TimeSum = s->TimeSum - s->Times[at] + s->FrameTime;
        s->Times[at] = s->FrameTime;
        s->HeightSum = s->HeightSum - s->Heights[at] + height;
        s->Heights[at] = height;
    }
    // From here the index names the oldest slot, which the line graph starts from.
    gProfiler.RingIndex = (at + 1) % PROFILE_FRAMES;
    if (gProfiler.Display != PROFILE_DISPLAY_OFF)
        ProfilerDrawGraph();
    // Cleared before the profiler's scope ends, so the time spent here is booked to the next
    // frame, whose length also includes it.
    for (ProfileSection *s = gProfiler.Sections; s != nullptr; s = s->Next)
        s->FrameTime = 0;
    ProfileScopeEnd(&sProfilerScope);
}

static bool Drawn(const ProfileSection *s, uint64_t now)
{
    // After PROFILE_FRAMES idle frames the section's ring holds nothing but zeros, so its column
    // disappears. HiddenUntil is compared in clock ticks.
    return s->IdleFrames < PROFILE_FRAMES && s->HiddenUntil <= now;
}

// Adds two triangles as six vertices, so the caller must have begun a triangle list.
static void Quad(float x0, float y0, float x1, float y1, uint32_t color)
{
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto &c : corners)
        BatcherVertex(&gBatcher, c[0], c[1], 0.0f, 1.0f, color);
}

// Has to be told of a view destroyed elsewhere, for example with its context; otherwise the kept
// pointer would be used or destroyed again. It drops the pointer without destroying the view.
void ProfilerForgetView(View *view)
{
    if (view != nullptr && view == sView)
    {
        sView = nullptr;
        sViewContext = nullptr;
    }
}

// The profiler's view of the current context (made on first use).
static View *ProfilerView()
{
    GraphicsContext *c = gDevice.CurrentContext;
    if (c == nullptr)
        return nullptr;
    // A view belongs to one context, so a change of context replaces it. A failed creation leaves
    // null and is tried again on the next call.
    if (sView == nullptr || sViewContext != c)
    {
        DestroyView(sView);
        sView = CreateView(c);
        sViewContext = c;
    }
    return sView;
}

// Draws in three passes: boxes, then bars or lines over them, then the text. Returns the number of
// sections shown, counted and printed even when nothing can be drawn.
uint32_t ProfilerDrawGraph()
{
    const uint64_t now = Now();
    // The selection moves on at intervals and wraps after the last section drawn.
    if (++gProfiler.SelectFrames >= SELECT_FRAMES || gProfiler.Selected == nullptr ||
        !Drawn(gProfiler.Selected, now))
    {
        // Searches from the section after the selected one, then from the head. With the last
        // section selected, the first one drawn is next; a lone section is selected again.
        gProfiler.SelectFrames = 0;
        ProfileSection *from = gProfiler.Selected != nullptr ? gProfiler.Selected->Next : nullptr;
        ProfileSection *next = nullptr;
        for (ProfileSection *s = from; s != nullptr && next == nullptr; s = s->Next)
            if (Drawn(s, now))
                next = s;
        for (ProfileSection *s = gProfiler.Sections; s != nullptr && next == nullptr; s = s->Next)
            if (Drawn(s, now))
                next = s;
        gProfiler.Selected = next;
    }
    View *view = ProfilerView();
    // ViewBegin comes last so that it runs just when the rest is ready, and the flag then decides
    // whether ViewEnd is called.
    const bool drawing = view != nullptr && gBatcher.Vertices != nullptr && ViewBegin(view);
    const MatrixRecord saved = gBatcher.World;
    // The virtual screen of 640 x 480, y down, onto clip space.
    bIdentity(&gBatcher.World.Matrix);
    // Maps x from 0 to 640 onto -1 to 1 and y from 0 to 480 onto 1 to -1, so the point (320, 240)
    // lands at the centre.
    gBatcher.World.Matrix(0, 0) = 2.0f / VIRTUAL_WIDTH;
    gBatcher.World.Matrix(1, 1) = -2.0f / VIRTUAL_HEIGHT;
    gBatcher.World.Matrix(3, 0) = -1.0f;
    gBatcher.World.Matrix(3, 1) = 1.0f;
    uint32_t drawn = 0;
    const float top = (float)gProfiler.GraphY, bottom = top + PROFILE_BAR_HEIGHT;
    for (int pass = 0; pass < 3; pass++)
    {
        int32_t row = 0;
        for (ProfileSection *s = gProfiler.Sections; s != nullptr; s = s->Next)
        {
            if (!Drawn(s, now))
                continue;
            // Hidden sections take no row, which closes the gaps. All passes use the same time, so
            // a section keeps its column in each.
            const float left = (float)(gProfiler.GraphX + row * PROFILE_ROW_STEP);
            // Divides by the full ring even when fewer frames have been measured, so averages
            // climb from zero after a start.
            const float average = s->HeightSum / PROFILE_FRAMES;
            row++;
            if (pass == 0)
            {
                drawn++;
                if (drawing)
                {
                    BatcherBegin(&gBatcher, RENDER_PT_TRIANGLELIST);
                    Quad(left, top, left + BOX_WIDTH, bottom, s == gProfiler.Selected ? kSelectedBox : kBox);
                }
            }
            else if (pass == 1 && drawing && gProfiler.Display == PROFILE_DISPLAY_LINES)
            {
                BatcherBegin(&gBatcher, RENDER_PT_LINESTRIP);
                // Runs from the oldest frame to the newest: with RingIndex at 5, the first point
                // reads slot 5 and the last reads slot 4.
                for (uint32_t i = 0; i < PROFILE_FRAMES; i++)
                    BatcherVertex(&gBatcher, left + (float)i, bottom - s->Heights[(gProfiler.RingIndex + i) % PROFILE_FRAMES],
                                  0.0f, 1.0f, s->Color);
                // Draws this line now, or the next section's line would be joined to it.
                BatcherEnd(&gBatcher);
            }
            else if (pass == 1 && drawing)
            {
                BatcherBegin(&gBatcher, RENDER_PT_TRIANGLELIST);
                Quad(left, bottom - average, left + BOX_WIDTH, bottom, s->Color);
            }
            else if (pass == 2)
            {
                const float share = average / PROFILE_BAR_HEIGHT * 100.0f;
                if (share < 99.5f)
                    Printf(PRINT_THRESHOLD + 1, "%s %.1f%%\n", s->Name, (double)share);
            }
        }
    }
    if (drawing)
    {
        // Bars still wait in the batcher as a triangle list. They must be drawn before the scene
        // ends and while World still holds the virtual screen's matrix.
        BatcherFlush(&gBatcher);
        ViewEnd(view);
    }
    gBatcher.World = saved;
    return drawn;
}

} // namespace ZJGL
