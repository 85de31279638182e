// What the online screens' tests share: the front end with the demo's login pages, the dialog
// packages and the main menu's package (without its screen), the online screens registered and
// the online links installed; a language in which every text is its label's number ("T" and
// eight hex digits), so that a dialog tells which text it shows; a fresh menu state and stored
// credentials; and, for the tests that talk to it, the lobby server program on 127.0.0.1.
#pragma once

#include "fe/online/CreateUserScreens.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineLoginScreens.h"
#include "fe/online/OnlineScreens.h"
#include "fe/online/OnlineStatusDialog.h"
#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "feng/widgets/FEKeyboard.h"
#include "feng/widgets/TextEntry.h"
#include "runstate/FrameClock.h"
#include "net/Lobby.h"
#include "net/lib/NetClock.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "platform/Thread.h"
#include "server/LobbyCertificates.h"
#include "server/tests/LobbyTestSupport.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace onlinetest
{

// "T" and the label's eight hex digits: the text a dialog shows for a label.
inline std::string LabelText(uint32_t label)
{
    char text[16];
    std::snprintf(text, sizeof(text), "T%08X", label);
    return text;
}

// Every label of the online pages as its own number; texts with arguments keep them after it.
inline LanguageDesc NumberedLanguage()
{
    LanguageDesc language;
    static const uint32_t kLabels[] = {
        0x0023E142u, 0xD857CE14u, 0x5A6F817Fu, 0x82159A60u, 0xC04643B0u, 0x106AE8C8u, 0x07190CABu, 0x25CB7F0Cu,
        0x4A69F7AAu, 0x3B33C4FCu, 0x6CACF1ECu, 0xC042C11Cu, 0xBB298A80u, 0x144849C1u, 0xED21B47Fu, 0x036E79B9u,
        0xAFFF7C7Au, 0x9DA1F76Du, 0x7E77208Cu, 0xD4966F2Cu, 0x9700A5ADu, 0xB368B7A5u, 0xA5CF4291u, 0xFF99D845u,
        0xA8DA51CFu, 0x7E630FACu, 0x91C92A94u, 0x536C452Du, 0x906B132Au, 0x44345F7Fu, 0x87983521u, 0x2EB94B88u,
        0x67F1D911u, 0x0903E809u, 0x65929D97u, 0x1492D7BEu, 0xD29A1A18u, 0x4DA10F66u, 0x332C0B6Fu, 0x10073C4Fu,
        0x309B91BAu, 0xC2E59520u, 0xEF6E7CDBu, 0x3F920248u,
    };
    for (uint32_t label : kLabels)
        language.Strings.push_back({label, LabelText(label)});
    language.Strings.push_back({FENotAvailableLabel(), LabelText(FENotAvailableLabel())});
    // Texts with arguments.
    language.Strings.push_back({0x3D0447AAu, LabelText(0x3D0447AAu) + " %s"});
    language.Strings.push_back({0x2756FB2Fu, LabelText(0x2756FB2Fu) + " %s"});
    language.Strings.push_back({0xB34AB032u, LabelText(0xB34AB032u) + " %s"});
    language.Strings.push_back({0x17828BEAu, LabelText(0x17828BEAu) + " %s"});
    return language;
}

// The lobby server program for a whole suite, and the game's settings that reach it.
struct LobbyServer
{
    ScratchFolder Folder;
    LobbyProgram Program;
    std::string Authority;
    uint16_t Redirector = 0;
    bool Running = false;

    bool Start()
    {
        if (RunLobbyProgram({"--init", Folder.Path}) != 0)
            return false;
        if (!Program.Start(
                {"--data", Folder.Path, "--redirector-port", "0", "--lobby-port", "0", "--web-port", "0"}))
            return false;
        Authority = Folder.Path + "/" + kLobbyCaCertificateFile;
        Redirector = Program.RedirectorPort;
        Running = Redirector > 1;
        return Running;
    }
};
inline LobbyServer *gServer = nullptr;

// The game reaches the server as "*localhost": TLS to the redirector one above the port setting.
inline bool ServerSettings(const char *name, char *out, int size)
{
    if (gServer == nullptr)
        return false;
    if (std::strcmp(name, "LobbyHost") == 0)
        return std::snprintf(out, (size_t)size, "*localhost") > 0;
    if (std::strcmp(name, "LobbyPort") == 0)
        return std::snprintf(out, (size_t)size, "%d", gServer->Redirector - 1) > 0;
    if (std::strcmp(name, "LobbyCA") == 0)
        return std::snprintf(out, (size_t)size, "%s", gServer->Authority.c_str()) > 0;
    return false;
}

class OnlineScreens : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        gServer = new LobbyServer();
        gServer->Start();
    }
    static void TearDownTestSuite()
    {
        if (gServer != nullptr)
            gServer->Program.Stop();
        delete gServer;
        gServer = nullptr;
    }

    void SetUp() override
    {
        Language.reset(new LanguageTableFixture(NumberedLanguage()));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        ChunkWriter w;
        for (const char *name : {"UI_OLISPConnect.fng", "UI_OLZJLogin.fng", "UI_OLUseExisting.fng",
                                 "UI_OLForgotAccountName.fng", "UI_OLSelectPersona.fng", "UI_OLPassword.fng",
                                 "UI_OLCreateUser.fng", "UI_OLAgeVerif.fng", "UI_OLAgeTooYoung.fng", "UI_Main.fng",
                                 "UI_OL_WebOffer2.fng", "UI_OLMAIN.fng", "PC_OL_Lobby.fng", "UI_OL_WebOffer.fng",
                                 "UI_OL_News.fng", "UI_OL_Disconnect_BG.fng", "UI_OL_Disconnect.fng"})
            AddDemoFrontEndPackage(w, name);
        AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterOnlineScreens();
        InstallOnlineScreenLinks();
        ResetLobbyGameLinks();
        gLobbyGameLinks.ReadSetting = ServerSettings;
        LobbyShutdown(true);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = 0;
        TheFEDatabase.User.MenuFlag = 0;
        std::memset(TheFEDatabase.User.Names, 0, sizeof(TheFEDatabase.User.Names));
        std::memset(LobbyCore::Get().PersonaNames, 0, sizeof(LobbyCore::Get().PersonaNames));
        gCreateUserResubmit = gCreateUserKeepForm = gCreateUserParentalEmailGiven = 0;
    }

    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        OnlineLoginScreenManager::Destroy();
        LobbyShutdown(true);
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        ResetFEScreenLinks();
        ResetLobbyGameLinks();
        std::memset(LobbyCore::Get().PersonaNames, 0, sizeof(LobbyCore::Get().PersonaNames));
        TheFEDatabase.GameMode = 0;
        TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = 0;
        TheFEDatabase.User.MenuFlag = 0;
        Language.reset();
    }

    static bool ServerUp() { return gServer != nullptr && gServer->Running; }

    // Frames of the front end, the lobby running beside it as the main loop runs it.
    static void Frames(int n)
    {
        for (int frame = 0; frame < n; frame++)
        {
            FrontEndTick();
            LobbyCore::Get().Update();
        }
    }

    // Frames until the condition holds (at most ten seconds, or the seconds given).
    static bool FramesUntil(const std::function<bool()> &done, int seconds = 10)
    {
        const uint32_t deadline = NetTickCount() + (uint32_t)seconds * 1000u;
        while (!done())
        {
            if ((int32_t)(deadline - NetTickCount()) <= 0)
                return false;
            Frames(1);
            PlatformSleep(2);
        }
        return true;
    }

    template <typename Screen> static Screen *Open(const char *package)
    {
        EXPECT_TRUE(FEngPushPackage(package, nullptr, 1, nullptr)) << package;
        Frames(2);
        return dynamic_cast<Screen *>(FEngFindMenuScreen(package));
    }

    // A screen to show the status dialogs over: the too-young page, which handles no messages.
    static MenuScreen *Host()
    {
        MenuScreen *screen = Open<UIOLAgeTooYoung>(OL_AGE_TOO_YOUNG_PACKAGE);
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Types the text into the row through its own text input, as the keyboard would, and ends
    // the input with Enter.
    static void Type(UIWidgetMenu *page, FEWidget *row, const char *text)
    {
        page->Current = row;
        gFEKeyboardOpenTicks = 0;
        TheFrameClock.RealTime4000 = 10000;
        page->NotificationMessage(FE_MESSAGE_START_TEXT_ENTRY, nullptr, 1, FEngFindPackage(page->PackageName));
        gFETypedText.Active = 1;
        for (const char *c = text; *c != 0; c++)
            MenuScreen::HandleTypedCharacter(*c);
        MenuScreen::HandleTypedCharacter(13);
        TheFrameClock.RealTime4000 = 0;
    }

    // Connects and logs in with a new account of the name, through a status object over the
    // page (the persona slots are the account's then).
    static bool LogInNewAccount(MenuScreen *page, const char *name)
    {
        SetOnlineMenuState(OL_STATE_READY);
        OnlineStatusDialog status;
        status.Begin(page, 0);
        if (!FramesUntil([&] { return status.Poll(OL_STATE_CONNECTED) == 1; }))
            return false;
        LobbyAccountForm form = {};
        std::snprintf(form.Name, sizeof(form.Name), "%s", name);
        std::snprintf(form.Password, sizeof(form.Password), "Pass-%s", name);
        std::snprintf(form.Mail, sizeof(form.Mail), "%s@example.org", name);
        form.Day = 1;
        form.Month = 2;
        form.Year = 1991;
        // The server's answer to the form (all ones until it arrives): a refused form (a name or
        // password of a length the server does not take) says so here rather than as a failed login.
        uint32_t answer = ~0u;
        if (LobbyAccount::Get().CreateAccount(form, [](const LobbyEvent *event, void *code) {
                *(uint32_t *)code = event != nullptr ? event->Status : 1u;
                return 0;
            }, &answer) <= 0 || !FramesUntil([&] { return answer != ~0u; }))
            return false;
        if (answer != 0)
        {
            ADD_FAILURE() << "the server refused the account " << name << " with code " << std::hex << answer;
            return false;
        }
        TheFEDatabase.SetAccountName(form.Name);
        TheFEDatabase.SetPassword(form.Password);
        return FramesUntil([&] { return status.Poll(OL_STATE_LOGGED_IN) == 1; });
    }

    // A new account with one persona of the same name, made through the game's own lobby.
    static bool MakePlayer(MenuScreen *host, const char *name)
    {
        if (!LogInNewAccount(host, name))
            return false;
        bool made = false;
        if (LobbyAccount::Get().CreatePersona(name, [](const LobbyEvent *, void *done) {
                *(bool *)done = true;
                return 0;
            }, &made) <= 0)
            return false;
        return FramesUntil([&] { return made; });
    }

    // The world the lobby room needs to come up without a dialog: a lobby session made
    // connected by hand, the game room started and the menu online. The room's first search is
    // then answered by AnswerLobbySearch (no games).
    static bool StartLobbyWorld()
    {
        if (!StartTestSession() || LobbyGameRoom::Get().Start() != 0)
            return false;
        SetOnlineMenuState(OL_STATE_ONLINE);
        return true;
    }
    static bool AnswerLobbySearch()
    {
        LobbyCore::Get().Update();
        const LobbyCommand *search = LobbyCore::Get().InFlight();
        if (search == nullptr || search->Code != LobbyTag("gsea"))
            return false;
        ReplyToOldest("gsea", 0, "COUNT=0");
        LobbyGameRoom &room = LobbyGameRoom::Get();
        const LobbyEvent list = {0, LOBBY_EVENT_LIST, kLobbyGameListSlot, 0, room.GameList()};
        LobbyGameRoom::OnListChanged(LobbyCore::Get().Client(), &list, &room);
        return LobbyCore::Get().InFlight() == nullptr;
    }
    static void EndLobbyWorld()
    {
        LobbyGameRoom::Get().Reset();
        EndTestSession();
    }

    static std::string DialogText() { return gFECurrentDialog.Handle != 0 ? gFECurrentDialog.Text : ""; }
    static bool Showing(uint32_t label) { return DialogText().rfind(LabelText(label), 0) == 0; }

    std::unique_ptr<LanguageTableFixture> Language;
    FEngTestFiles Files;
};

} // namespace onlinetest
