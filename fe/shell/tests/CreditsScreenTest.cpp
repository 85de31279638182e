// The credits roll on the demo's package and credits files: the file the language and territory
// pick, one copy of the template per line request in the file's order (blank lines skipped, long
// lines broken) from the first again after the last, finished copies deleted so that the package
// does not grow, nothing at all for a missing file or a package without its template, and back
// to the options.
#include "base/StringHash.h"
#include "base/files/tests/TestDataFolder.h"
#include "fe/shell/CreditsScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/text/LocalisedText.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoShellScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

int sTerritory = 0, sSecondTerritory = 0;
int Territory() { return sTerritory; }
int SecondTerritory() { return sSecondTerritory; }

struct CreditsRoll : ::testing::Test
{
    TestDataFolder Folder;
    FEngTestFiles Files;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create("credits"));
        std::vector<DemoFile> files;
        AppendDemoCreditsFiles(files);
        for (const DemoFile &f : files)
            ASSERT_TRUE(Folder.Write(f.Name.c_str(), f.Data.data(), f.Data.size()));
        InitFrontEndEngine();
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{CREDITS_PACKAGE, CreateCreditsScreen}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 1));
        sTerritory = sSecondTerritory = 0;
        gShellScreenLinks.Territory = Territory;
        gShellScreenLinks.SecondTerritory = SecondTerritory;
        SetCurrentLanguage(0);
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        ShutdownFrontEndEngine();
        Files.Clear();
        FEScreenClearRegistrations();
        ResetShellScreenLinks();
        SetCurrentLanguage(-1);
    }
    void Register(const FEngPackageDesc &credits)
    {
        ChunkWriter w;
        AddFEngPackageChunk(w, credits, false);
        AddDemoFrontEndPackage(w, CREDITS_RETURN_PACKAGE);
        Files.Register(w);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
        {
            TheFrameClock.TimeStep = 0.01f;
            FrontEndTick();
            gFEngine->DispatchMessages();
        }
    }
    CreditsScreen *Open()
    {
        EXPECT_TRUE(FEngPushPackage(CREDITS_PACKAGE, nullptr, 1, nullptr));
        Frames(3); // to the package's INIT_COMPLETE
        return dynamic_cast<CreditsScreen *>(FEngFindMenuScreen(CREDITS_PACKAGE));
    }
    // The rolling copies of the template: shown Strings named like it, in package order.
    static std::vector<std::string> Rolls()
    {
        std::vector<std::string> texts;
        FEPackage *p = FEngFindPackage(CREDITS_PACKAGE);
        for (FEObject *o = p != nullptr ? p->FirstObject : nullptr; o != nullptr; o = o->Next)
            if (o->NameHash == FEHashUpper("CreditsArea") && FEngIsObjectVisible(o))
                texts.push_back(FEngTestObjects::Text(o));
        return texts;
    }
    static int ObjectCount()
    {
        FEPackage *p = FEngFindPackage(CREDITS_PACKAGE);
        return p != nullptr ? (int)p->ObjectCount : -1;
    }
};

// The lines the roll shows for a file, as its demo file holds them: blank lines dropped, long
// lines broken as the reader breaks them.
std::vector<std::string> ExpectedLines(const char *file)
{
    std::vector<std::string> lines;
    for (const std::string &line : DemoCreditsLines(file))
    {
        if (line.empty())
            continue;
        std::string rest = line;
        while (rest.size() > CREDITS_WRAP_WIDTH)
        {
            size_t cut = rest.rfind(' ', CREDITS_WRAP_WIDTH);
            if (cut == std::string::npos || cut == 0)
                cut = rest.find(' ', CREDITS_WRAP_WIDTH);
            if (cut == std::string::npos)
                break;
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(rest.find_first_not_of(' ', cut));
        }
        lines.push_back(rest);
    }
    return lines;
}

TEST_F(CreditsRoll, EachRequestRollsTheNextLineAndTheRollStartsOverAfterTheLast)
{
    Register(DemoCreditsPackage());
    CreditsScreen *screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->FileName, "CREDITS\\NA_ENGLISH.TXT");
    const std::vector<std::string> expected = ExpectedLines("NA_ENGLISH");
    ASSERT_GT(expected.size(), 10u);
    // A line every 0.6 s; each takes 9 s to cross, and is deleted when it is over.
    std::vector<std::string> seen = Rolls(); // the first line comes with the package
    int most = 0;
    const int start = ObjectCount();
    for (int frame = 0; frame < 3000; frame++)
    {
        const int before = screen->LinesRolled;
        Frames(1);
        if (screen->LinesRolled != before)
        {
            const std::vector<std::string> rolls = Rolls();
            ASSERT_FALSE(rolls.empty());
            seen.push_back(rolls.back());
        }
        most = std::max(most, ObjectCount() - start);
    }
    ASSERT_GT(seen.size(), expected.size() + 3);
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_EQ(seen[i], expected[i % expected.size()]) << "line " << i;
    EXPECT_LE(most, DEMO_CREDITS_ROLL_LENGTH / DEMO_CREDITS_LINE_INTERVAL + 2) << "finished lines are deleted";
    EXPECT_GE(most, DEMO_CREDITS_ROLL_LENGTH / DEMO_CREDITS_LINE_INTERVAL - 1);
}

TEST_F(CreditsRoll, TheLanguageAndTerritoryPickTheFileAndEveryFileRollsTheSameWay)
{
    Register(DemoCreditsPackage());
    const struct
    {
        int Language, Territory, Second;
        const char *File;
    } cases[] = {
        {0, 0, 0, "NA_ENGLISH"}, {0, 5, 5, "UK_ENGLISH"}, {0, 5, 3, "GERMAN"}, {2, 0, 0, "GERMAN"},
    };
    for (const auto &c : cases)
    {
        SetCurrentLanguage(c.Language);
        sTerritory = c.Territory;
        sSecondTerritory = c.Second;
        CreditsScreen *screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(std::string(screen->FileName), std::string("CREDITS\\") + c.File + ".TXT");
        const std::vector<std::string> expected = ExpectedLines(c.File);
        std::vector<std::string> seen = Rolls();
        for (int frame = 0; frame < 10000 && seen.size() < expected.size(); frame++)
        {
            const int before = screen->LinesRolled;
            Frames(1);
            if (screen->LinesRolled != before)
                seen.push_back(Rolls().back());
        }
        for (size_t i = 0; i < expected.size(); i++)
            EXPECT_EQ(seen[i], expected[i]) << c.File << " line " << i;
        FEngPopPackage(CREDITS_PACKAGE);
        Frames(1);
    }
}

TEST_F(CreditsRoll, AMissingFileOrTemplateRollsNothing)
{
    Register(DemoCreditsPackage());
    SetCurrentLanguage(1); // no French credits
    CreditsScreen *screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->FileName, "CREDITS\\FRENCH.TXT");
    const int objects = ObjectCount();
    Frames(300);
    EXPECT_EQ(screen->LinesRolled, 0);
    EXPECT_EQ(ObjectCount(), objects);
    FEngPopPackage(CREDITS_PACKAGE);
    Frames(1);
    Files.Clear();

    // A package without "CreditsArea" (or with another object of its name) gets no copies.
    SetCurrentLanguage(0);
    FEngPackageDesc noTemplate = DemoCreditsPackage();
    for (FEngObjectDesc &o : noTemplate.Objects)
        if (o.Name == "CreditsArea")
        {
            o.Type = 1;
            o.Extra = FEngFields();
            o.Start = FEngObjectStart(1, 0, 0, 10, 1, 1, 0xFFFFFFFF);
        }
    Register(noTemplate);
    screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->Text.Empty()) << "the file is there";
    const int before = ObjectCount();
    Frames(300);
    EXPECT_EQ(screen->LinesRolled, 0);
    EXPECT_EQ(ObjectCount(), before);
}

TEST_F(CreditsRoll, BackReturnsToTheOptions)
{
    Register(DemoCreditsPackage());
    ASSERT_NE(Open(), nullptr);
    Frames(200);
    FEngSendMessageToPackage(FE_PAD_BACK, CREDITS_PACKAGE);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(CREDITS_PACKAGE));
    EXPECT_TRUE(FEngIsPackageActive(CREDITS_RETURN_PACKAGE));
}

} // namespace
