// The demo HUD package's leader board as a player sees it: through the masks a race hands the HUD
// (the countdown with everything off, the race with lap read-outs and board on, each option alone,
// and the race-over message after the finish), something is drawn over the board's place only
// while the board is on (or by an element that is on, the race-over message across the screen),
// no piece of the board's layout ("Leader_bottom" with them) draws anywhere while it is off, and
// while it is on all of its pieces are drawn.
#include "fe/hud/owner/FEngHUD.h"
#include "fe/hud/owner/HUDElement.h"
#include "fe/hud/position/HudPosition.h"
#include "fe/hud/tests/HudTestPackage.h"
#include "feng/FEPackage.h"
#include "feng/screens/FEngFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Rect
{
    float Left, Top, Right, Bottom;
};

bool Overlap(const Rect &a, const Rect &b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// An object that draws something: shown, not clear, with a box.
bool Drawn(const FEObject *o, Rect *r)
{
    return FEngIsObjectVisible(o) && (FEngGetObjectARGB(o) >> 24) != 0 &&
           FEngGetObjectRect(o, &r->Left, &r->Top, &r->Right, &r->Bottom) && r->Right > r->Left && r->Bottom > r->Top;
}

struct Collect
{
    Rect Area;
    const HUDElement *Other; // an element that is on and may draw over the board (the race-over message)
    std::vector<const FEObject *> Objects;
};

bool Listed(const HUDElement *e, const FEObject *o)
{
    if (e == nullptr || !e->IsOn()) return false;
    for (bPNode *n = e->Objects.GetHead(); n != (const bPNode *)&e->Objects.HeadNode; n = n->GetNext())
        if (n->GetObject() == o) return true;
    return false;
}

bool CollectOver(FEObject *o, void *context)
{
    Collect *c = (Collect *)context;
    Rect r;
    if (Drawn(o, &r) && Overlap(r, c->Area) && !Listed(c->Other, o)) c->Objects.push_back(o);
    return true;
}

} // namespace

TEST(LeaderBoardPieces, SomethingIsDrawnOverTheBoardOnlyWhileTheBoardIsOn)
{
    HudTestPackage package;
    FEngHUD hud(HudTestPackage::kName, 0);
    ASSERT_NE(hud.Board, nullptr);
    // The board's place: its rows' backings, fill and line as the package lays them out.
    std::vector<const FEObject *> pieces;
    for (const char *name : {"LBBacking_1", "LBBacking_2", "LBBacking_3", "LBBacking_4", "LBTextBacking_1",
                             "LBTextBacking_2", "LBTextBacking_3", "LBTextBacking_4", "LeaderBoardFill", "LeaderBoardLine"})
    {
        pieces.push_back(HudTestPackage::Object(name));
        ASSERT_NE(pieces.back(), nullptr) << name;
    }
    Rect area{1e9f, 1e9f, -1e9f, -1e9f};
    for (const FEObject *o : pieces)
    {
        Rect r;
        ASSERT_TRUE(FEngGetObjectRect(o, &r.Left, &r.Top, &r.Right, &r.Bottom));
        area = {std::min(area.Left, r.Left), std::min(area.Top, r.Top), std::max(area.Right, r.Right),
                std::max(area.Bottom, r.Bottom)};
    }
    const FEPackage *p = FEngFindPackage(HudTestPackage::kName);
    ASSERT_NE(p, nullptr);
    const uint32_t lapInfo = 1u << 10, board = 1u << 23;
    const struct
    {
        const char *Moment;
        uint32_t Mask;
    } kMasks[] = {{"the countdown", 0}, {"the race", lapInfo | board}, {"lap read-outs only", lapInfo},
                  {"board only", board}, {"after the finish", 1u << 2}};
    for (const auto &m : kMasks)
    {
        SCOPED_TRACE(m.Moment);
        hud.SetFeatures(nullptr, m.Mask, 0);
        Collect drawn{area, hud.RaceOver, {}};
        FEForEachObject(p, CollectOver, &drawn);
        if ((m.Mask & board) == 0)
        {
            std::string names;
            for (const FEObject *o : drawn.Objects)
                names += (o == hud.LeaderBottom ? std::string("Leader_bottom") : std::to_string(o->GUID)) + " ";
            EXPECT_TRUE(drawn.Objects.empty()) << "drawn over the hidden board: " << names;
            // Nor does any piece of the board's layout draw anywhere, the bottom piece the HUD
            // shows while the lap read-outs are off included.
            Rect r;
            for (const FEObject *o : pieces) EXPECT_FALSE(Drawn(o, &r)) << o->GUID;
            EXPECT_FALSE(Drawn(hud.LeaderBottom, &r)) << "Leader_bottom";
        }
        else
            for (const FEObject *o : pieces)
            {
                Rect r;
                EXPECT_TRUE(Drawn(o, &r)) << o->Name;
            }
    }
}
