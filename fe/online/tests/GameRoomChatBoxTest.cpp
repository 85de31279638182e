// The game room's chat box over the demo room package (pushed without its screen), and the player
// popups over a stand-in room that records what they tell it.
#include "fe/online/GameRoom.h"
#include "fe/online/GameRoomChatBox.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/FETextLayout.h"

#include <string>
#include <vector>

namespace
{
using namespace onlinetest;

const char kRoom[] = "PC_OL_GameRoom.fng";

// Splits at line feeds and keeps empty lines, but drops whatever follows the last feed: "a\n\nb\n"
// gives "a", "" and "b", while "a\nb" gives just "a". A chat line stored without its closing feed
// would therefore be missed by the comparisons.
std::vector<std::string> Lines(const char *text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char *c = text; *c != 0; c++)
    {
        if (*c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
            line += *c;
    }
    return lines;
}

class GameRoomChatBoxTest : public OnlineScreens
{
  protected:
    // The registrations are cleared before the push so that the room package opens without a
    // screen. The chat box is made after the push because it takes its text object from the open
    // package. The width check makes sure that the wrap tests work with a real line width.
    void SetUp() override
    {
        OnlineScreens::SetUp();
        FEScreenClearRegistrations();
        Files.Add(DemoFrontEndPackageDesc(kRoom));
        ASSERT_TRUE(FEngPushPackage(kRoom, nullptr, 1, nullptr));
        Frames(1);
        Chat.reset(new GameRoomChatBox(kRoom));
        ASSERT_NE(Chat->Text, nullptr);
        ASSERT_GT(Chat->LineWidth, 100.0f);
    }
    // The chat box goes first, while the package whose objects it points to is still there.
    void TearDown() override
    {
        Chat.reset();
        OnlineScreens::TearDown();
    }

    // The lines in view at the current scroll position; All gives the lines still held in the
    // buffer.
    std::vector<std::string> Window() const
    {
        char text[OL_CHAT_BOX_SIZE];
        Chat->WindowText(text, (int)sizeof(text));
        return Lines(text);
    }
    std::vector<std::string> All() const { return Lines(Chat->Buffer); }

    // The width of a text as the chat box measures it.
    float Width(const std::string &text) const
    {
        // This must add up advances just as the chat box does, or the wrap tests would compare
        // different widths. The previous character is passed because an advance can depend on the
        // pair; the first character has 0. The cast keeps bytes above 127 from turning negative.
        float sum = 0.0f;
        uint32_t previous = 0;
        for (char c : text)
        {
            sum += Chat->Font != nullptr ? FEngCharAdvance(Chat->Font, (uint8_t)c, previous, Chat->TextFlags)
                                         : kChatBoxFallbackAdvance;
            previous = (uint8_t)c;
        }
        return sum;
    }

    std::unique_ptr<GameRoomChatBox> Chat;
};

TEST_F(GameRoomChatBoxTest, TheTextObjectWrapsAnywhereAndStartsEmpty)
{
    EXPECT_NE(Chat->Text->Flags & OL_CHAT_BOX_WRAP_FLAG, 0u);
    EXPECT_EQ(Chat->LineCount, 0);
    // The position is the distance from the end of the text to the window's top line, so its
    // lowest value is the window's height of four lines, even when there is no text.
    EXPECT_EQ(Chat->ScrollPosition, OL_CHAT_BOX_LINES);
    EXPECT_TRUE(Window().empty());
}

TEST_F(GameRoomChatBoxTest, WithFewerThanFourLinesAllShowAndScrollingUpWaitsForAFifth)
{
    for (const char *line : {"one", "two", "three"})
        Chat->AddText(line);
    EXPECT_EQ(Window(), (std::vector<std::string>{"one", "two", "three"}));
    // With no more lines than the window holds there is nothing above it, so the position stays at
    // its lowest value.
    Chat->ScrollUp();
    EXPECT_EQ(Chat->ScrollPosition, OL_CHAT_BOX_LINES);
    Chat->AddText("four");
    Chat->ScrollUp();
    EXPECT_EQ(Chat->ScrollPosition, OL_CHAT_BOX_LINES);
    EXPECT_EQ(Window(), (std::vector<std::string>{"one", "two", "three", "four"}));
    Chat->AddText("five");
    EXPECT_EQ(Window(), (std::vector<std::string>{"two", "three", "four", "five"}));
    Chat->ScrollUp();
    // The top line is the line count minus the position: 5 - 5 = 0, the line "one". Before the
    // step it was 5 - 4 = 1, the line "two".
    EXPECT_EQ(Chat->ScrollPosition, 5);
    EXPECT_EQ(Window(), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_TRUE(FEngIsObjectScriptRunning(Chat->UpArrow, "Blink"));
    // The window is what the text object shows.
    std::string shown;
    for (const uint16_t *c = Chat->Text->WideText; c != nullptr && *c != 0; c++)
        shown += (char)*c;
    EXPECT_EQ(shown, "one\ntwo\nthree\nfour\n");
}

TEST_F(GameRoomChatBoxTest, ScrolledBackTheWindowKeepsItsTextAtTheNewestItFollows)
{
    for (int i = 1; i <= 8; i++)
        Chat->AddText(("line " + std::to_string(i)).c_str());
    Chat->ScrollUp();
    Chat->ScrollUp();
    const std::vector<std::string> before = Window();
    EXPECT_EQ(before.front(), "line 3");
    Chat->AddText("line 9");
    EXPECT_EQ(Window(), before);
    while (Chat->ScrollPosition > OL_CHAT_BOX_LINES)
        Chat->ScrollDown();
    EXPECT_EQ(Window().back(), "line 9");
    Chat->AddText("line 10");
    EXPECT_EQ(Window(), (std::vector<std::string>{"line 7", "line 8", "line 9", "line 10"}));
    Chat->ScrollDown();
    EXPECT_EQ(Chat->ScrollPosition, OL_CHAT_BOX_LINES);
}

TEST_F(GameRoomChatBoxTest, AMessageWiderThanALineWrapsAtTheLastBlank)
{
    std::string message;
    // A text of at least three and a half line widths can't fit in three lines; the extra half
    // leaves room for the blanks that are dropped at the breaks.
    for (int i = 0; Width(message) < 3.5f * Chat->LineWidth; i++)
        message += (i > 0 ? " " : "") + std::string("word") + std::to_string(i);
    Chat->AddText(message.c_str());
    const std::vector<std::string> lines = All();
    ASSERT_GE(lines.size(), 4u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); i++)
    {
        EXPECT_LT(Width(lines[i]), Chat->LineWidth) << lines[i];
        EXPECT_NE(lines[i].front(), ' ');
        EXPECT_NE(lines[i].back(), ' ');
        if (i + 1 < lines.size())
        {
            // The next word would have reached the width.
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GE(Width(lines[i] + " " + next), Chat->LineWidth) << lines[i];
        }
        joined += (i > 0 ? " " : "") + lines[i];
    }
    // Joining the lines with one blank gives the message back, so each break used up one blank and
    // no word was lost or doubled.
    EXPECT_EQ(joined, message);
}

TEST_F(GameRoomChatBoxTest, AWordLongerThanALineIsCutWhereTheWidthIsReached)
{
    // The blank after "go" is the last place to break before the width is reached, so "go" stands
    // alone. The 600 letters offer no blank and are cut by width, which is why the loop starts at
    // the second line.
    const std::string word(600, 'W');
    Chat->AddText(("go " + word).c_str());
    const std::vector<std::string> lines = All();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "go");
    std::string joined;
    for (size_t i = 1; i < lines.size(); i++)
    {
        EXPECT_LT(Width(lines[i]), Chat->LineWidth);
        // One more letter would have reached the width, so no line is cut early. The last line is
        // left out because it holds the remainder.
        if (i + 1 < lines.size())
            EXPECT_GE(Width(lines[i] + "W"), Chat->LineWidth);
        joined += lines[i];
    }
    EXPECT_EQ(joined, word);
}

TEST_F(GameRoomChatBoxTest, ACharacterWiderThanALineTakesALineOfItsOwn)
{
    // At this width each letter reaches the limit by itself. A line must still take one character,
    // or wrapping would never get through the text.
    Chat->LineWidth = 1.0f;
    Chat->AddText("abc");
    EXPECT_EQ(All(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Chat->LineCount, 3);
}

TEST_F(GameRoomChatBoxTest, PastTheBufferWholeLinesGoFromTheTopAndTheCountStaysRight)
{
    int added = 0;
    for (; added < 400; added++)
        Chat->AddText(("message number " + std::to_string(added)).c_str());
    EXPECT_LT(Chat->Length(), OL_CHAT_BOX_SIZE);
    // From number 100 on, a message takes 19 bytes with its line feed. Dropping no more old lines
    // than the new one needs leaves a gap well below 40 bytes; dropping far more would fail here.
    EXPECT_GT(Chat->Length(), OL_CHAT_BOX_SIZE - 40);
    const std::vector<std::string> lines = All();
    EXPECT_EQ((int)lines.size(), Chat->LineCount);
    // Some lines must have been dropped, or the loop below would not test the removal. With 400
    // added and, say, 200 kept, the first line left would have to be number 200.
    ASSERT_LT(Chat->LineCount, added);
    // The oldest line kept is a whole line, and every later one follows in order.
    for (int i = 0; i < Chat->LineCount; i++)
        EXPECT_EQ(lines[(size_t)i], "message number " + std::to_string(added - Chat->LineCount + i));
    EXPECT_EQ(Window().back(), "message number 399");
}

TEST_F(GameRoomChatBoxTest, OtherPlayersTextsAreShownAsTheyAreAndBounded)
{
    // A line from the lobby's chat: its percent signs are text.
    GameRoomChatBox::OnChatLine(Chat.get(), "Eve> %s%n%x %d", 0, 0, 0);
    // Had the text been used as a printf format, its specifiers would have been replaced or would
    // have read arguments that don't exist. The unchanged line shows that it was copied as data.
    EXPECT_EQ(Window(), (std::vector<std::string>{"Eve> %s%n%x %d"}));
    // Far more than the buffer holds, without a blank.
    const std::string flood(20000, 'x');
    GameRoomChatBox::OnChatLine(Chat.get(), flood.c_str(), 0, 0, 0);
    // The length stays below the buffer size, which leaves a byte for the closing zero even when a
    // single text is larger than the whole buffer.
    EXPECT_LT(Chat->Length(), OL_CHAT_BOX_SIZE);
    EXPECT_EQ((int)All().size(), Chat->LineCount);
    for (const std::string &line : All())
        EXPECT_LT(Width(line), Chat->LineWidth);
}

TEST_F(GameRoomChatBoxTest, ALineFeedInAnotherPlayersTextEndsItsLineAndTheCountStaysRight)
{
    // The feeds split the text into "Eve> one", "two", an empty piece and "three"; the empty piece
    // and the feed at the end add no line, which leaves three. Feeds copied without being counted
    // would make the line count too small and shift the window.
    GameRoomChatBox::OnChatLine(Chat.get(), "Eve> one\ntwo\n\nthree\n", 0, 0, 0);
    EXPECT_EQ(All(), (std::vector<std::string>{"Eve> one", "two", "three"}));
    EXPECT_EQ(Chat->LineCount, 3);
    EXPECT_EQ(Window(), All());
}

// The popups, over a room that records the messages it is sent.
std::vector<uint32_t> gRoomMessages;

class RecordingRoom : public MenuScreen
{
  public:
    explicit RecordingRoom(const FEScreenCreateData *d) : MenuScreen(d) {}
    void NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *) override
    {
        // Ticks are left out because their number depends on how many frames a test runs. The list
        // is global because the room is created through its registered function, so the test
        // doesn't hold the object.
        if (message != FE_MESSAGE_TICK)
            gRoomMessages.push_back(message);
    }
};

MenuScreen *MakeRecordingRoom(const FEScreenCreateData *d)
{
    return new RecordingRoom(d);
}

class GameRoomPopupTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        FEScreenClearRegistrations();
        // The popups are the real screens, and only the room beneath them is replaced by the
        // recorder. The rows must be registered before the push, which looks up the screen for the
        // package.
        const FEScreenRow rows[] = {{kRoom, MakeRecordingRoom},
                                    {OL_GAME_ROOM_HOST_PACKAGE, CreateUIOLGameRoomHost},
                                    {OL_GAME_ROOM_CLIENT_PACKAGE, CreateUIOLGameRoomClient}};
        FERegisterScreenRows(rows, 3);
        for (const char *name : {kRoom, OL_GAME_ROOM_HOST_PACKAGE, OL_GAME_ROOM_CLIENT_PACKAGE})
            Files.Add(DemoFrontEndPackageDesc(name));
        ASSERT_TRUE(FEngPushPackage(kRoom, nullptr, 1, nullptr));
        Frames(2);
        // Messages the room received while opening are dropped, so a test sees just what the popup
        // sends.
        gRoomMessages.clear();
    }
    void TearDown() override
    {
        // The database is global and outlives the test, so a race kind of 8 left here would remove
        // the track item in later tests.
        TheFEDatabase.User.OnlineRaceKind = 0;
        OnlineScreens::TearDown();
    }
};

TEST_F(GameRoomPopupTest, EachPopupListsItsActionsAndTellsTheRoomTheChosenOne)
{
    // An empty Items list skips the check of the entries and tests the choice alone. Downs is the
    // number of steps from the first entry: on the host's full list 3 steps reach the kick item.
    // For the client in kind 8 the list starts with the car item, so 1 step reaches the message
    // item. What is sent thus depends on the item and not on its row number.
    const struct
    {
        const char *Package;
        int Kind;
        int32_t Mode;
        std::vector<uint32_t> Items;
        int Downs;
        uint32_t Sent;
    } cases[] = {
        {OL_GAME_ROOM_HOST_PACKAGE, 0, GAME_MODE_ONLINE,
         {OL_ROOM_ITEM_VIEW_TRACK, OL_ROOM_ITEM_VIEW_CAR, OL_ROOM_ITEM_MESSAGE, OL_ROOM_ITEM_KICK, OL_ROOM_ITEM_REPORT},
         0, OL_ROOM_VIEW_TRACK},
        {OL_GAME_ROOM_HOST_PACKAGE, 0, GAME_MODE_ONLINE, {}, 3, OL_ROOM_KICK},
        {OL_GAME_ROOM_HOST_PACKAGE, 0, GAME_MODE_ONLINE, {}, 4, OL_ROOM_REPORT},
        // In the breakaway game the track item is missing: the car item comes first and still sends 3.
        {OL_GAME_ROOM_HOST_PACKAGE, 8, GAME_MODE_ONLINE,
         {OL_ROOM_ITEM_VIEW_CAR, OL_ROOM_ITEM_MESSAGE, OL_ROOM_ITEM_KICK, OL_ROOM_ITEM_REPORT}, 0, OL_ROOM_VIEW_CAR},
        {OL_GAME_ROOM_CLIENT_PACKAGE, 0, GAME_MODE_ONLINE,
         {OL_ROOM_ITEM_VIEW_TRACK, OL_ROOM_ITEM_VIEW_CAR, OL_ROOM_ITEM_MESSAGE, OL_ROOM_ITEM_REPORT}, 3,
         OL_ROOM_REPORT},
        {OL_GAME_ROOM_CLIENT_PACKAGE, 8, GAME_MODE_ONLINE, {}, 1, OL_ROOM_PRIVATE_MESSAGE},
        // In LAN play nobody is reported.
        {OL_GAME_ROOM_CLIENT_PACKAGE, 0, OL_GAME_MODE_LAN,
         {OL_ROOM_ITEM_VIEW_TRACK, OL_ROOM_ITEM_VIEW_CAR, OL_ROOM_ITEM_MESSAGE}, 0, OL_ROOM_VIEW_TRACK},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.Package) + " kind " + std::to_string(c.Kind) + " downs " + std::to_string(c.Downs));
        // Kind and mode are set before the push because the popup chooses its entries from them
        // when it opens.
        TheFEDatabase.User.OnlineRaceKind = c.Kind;
        TheFEDatabase.GameMode = c.Mode;
        gRoomMessages.clear();
        ASSERT_TRUE(FEngPushPackage(c.Package, nullptr, 1, nullptr));
        Frames(2);
        auto *popup = dynamic_cast<UIOLGameRoomPopup *>(FEngFindMenuScreen(c.Package));
        ASSERT_NE(popup, nullptr);
        if (!c.Items.empty())
        {
            std::vector<uint32_t> items;
            for (ScrollerDatumNode *e = popup->List.EntryHead; e != nullptr; e = e->Next)
                items.push_back(e->Value);
            EXPECT_EQ(items, c.Items);
            const uint32_t firstText = popup->Host ? OL_ROOM_HOST_TEXT_FIRST : OL_ROOM_CLIENT_TEXT_FIRST;
            FEObject *first = FEngFindString(c.Package, firstText);
            ASSERT_NE(first, nullptr);
            // An entry's value is also the label of its text object, so the first text must show
            // the first item even when the track item is left out. Host and client number their
            // text objects from different starts.
            EXPECT_EQ(first->LabelHash, c.Items.front());
        }
        for (int i = 0; i < c.Downs; i++)
            popup->NotificationMessage(FE_MESSAGE_PAD_DOWN, nullptr, 1, nullptr);
        popup->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
        // The popup closes over the following frames, so they must run before the package is
        // checked and the closing message is expected.
        Frames(2);
        EXPECT_FALSE(FEngIsPackageActive(c.Package));
        // The chosen action, then the popup's closing.
        EXPECT_EQ(gRoomMessages, (std::vector<uint32_t>{c.Sent, OL_ROOM_POPUP_CLOSED}));
    }
    // The last case leaves the mode at LAN play, and TearDown resets only the race kind.
    TheFEDatabase.GameMode = GAME_MODE_ONLINE;
}

TEST_F(GameRoomPopupTest, BackClosesThePopupWithoutAnAction)
{
    ASSERT_TRUE(FEngPushPackage(OL_GAME_ROOM_HOST_PACKAGE, nullptr, 1, nullptr));
    Frames(2);
    MenuScreen *popup = FEngFindMenuScreen(OL_GAME_ROOM_HOST_PACKAGE);
    ASSERT_NE(popup, nullptr);
    popup->NotificationMessage(FE_MESSAGE_PAD_BACK, nullptr, 1, nullptr);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(OL_GAME_ROOM_HOST_PACKAGE));
    // The closing message comes on this way out too, so the room can rely on it whether or not an
    // action was chosen.
    EXPECT_EQ(gRoomMessages, (std::vector<uint32_t>{OL_ROOM_POPUP_CLOSED}));
}

} // namespace
