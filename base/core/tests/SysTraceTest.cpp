#include "base/core/SysTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The VX_TRACE lists: names without regard to case, commas and blanks between them, "all" for
// every kind; the first word that names no kind is given back.
TEST(SysTraceTest, TraceListsNameTheKinds)
{
    struct Case
    {
        const char *list;
        uint32_t kinds;
        const char *unknown;
    } cases[] = {
        {nullptr, 0, ""},
        {"", 0, ""},
        {"hud", SYS_TRACE_HUD, ""},
        {"HUD,Fe", SYS_TRACE_HUD | SYS_TRACE_FE, ""},
        {" postrace , flow ", SYS_TRACE_POSTRACE | SYS_TRACE_FLOW, ""},
        {"career,shop,net", SYS_TRACE_CAREER | SYS_TRACE_SHOP | SYS_TRACE_NET, ""},
        {"all", SYS_TRACE_ALL, ""},
        {"hud,,all", SYS_TRACE_ALL, ""},
        {"huds,fe", SYS_TRACE_FE, "huds"},
        {"h", 0, "h"},
        {"fe,speed,nope", SYS_TRACE_FE, "speed"},
    };
    for (const Case &c : cases)
    {
        char unknown[16] = "x";
        EXPECT_EQ(SysParseTraceList(c.list, unknown, (int)sizeof(unknown)), c.kinds) << (c.list ? c.list : "(null)");
        EXPECT_STREQ(unknown, c.unknown) << (c.list ? c.list : "(null)");
    }
}

// A trace line prints only while its kind is switched on.
TEST(SysTraceTest, TraceLinesPrintOnlyWhenTheirKindIsOn)
{
    SysSetTraceKinds(SYS_TRACE_HUD);
    EXPECT_TRUE(SysTraceOn(SYS_TRACE_HUD));
    EXPECT_FALSE(SysTraceOn(SYS_TRACE_FE));
    testing::internal::CaptureStdout();
    SysTracePrint(SYS_TRACE_HUD, "HUD %d: shown\n", 1);
    SysTracePrint(SYS_TRACE_FE, "MAIN MENU: hidden\n");
    SysSetTraceKinds(0);
    SysTracePrint(SYS_TRACE_HUD, "HUD %d: hidden\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HUD 1: shown\n");
}

} // namespace
