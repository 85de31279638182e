// The menus shown over a race as the demo data writes them: their dark panel lies behind their
// icons, and the icons start clear, so that those no option takes stay unseen.
#include "tools/DemoFrontEndData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

float StartZ(const FEngObjectDesc &o)
{
    float z = 0.0f;
    std::memcpy(&z, &o.Start.at(9), sizeof(z));
    return z;
}

TEST(DemoRaceMenus, ThePanelLiesBehindTheIconsWhichStartClear)
{
    for (const char *name : {"UI_Pause.fng", "UI_PostRace.fng", "UI_PauseOptionsMain.fng"})
    {
        SCOPED_TRACE(name);
        const FEngPackageDesc p = DemoFrontEndPackageDesc(name);
        const FEngObjectDesc *panel = nullptr;
        int icons = 0;
        for (const FEngObjectDesc &o : p.Objects)
            if (o.Name == "BACKGROUND")
                panel = &o;
        ASSERT_NE(panel, nullptr);
        for (const FEngObjectDesc &o : p.Objects)
        {
            if (o.Name.compare(0, 7, "option_") != 0) continue;
            icons++;
            EXPECT_GT(StartZ(*panel), StartZ(o)) << o.Name << ": the panel is farther than the icon";
            EXPECT_EQ(o.Start.at(3), 0u) << o.Name << " starts clear";
        }
        EXPECT_GE(icons, 4);
    }
}

} // namespace
