// The phone: opening on the single unread message and backing into its category with it
// selected, read messages kept in the new category until the phone closes, presses in the
// mailbox's first frame ignored, the arrows of a one-message list, deleting the last message
// closing the phone, the colours of the message kinds, and the body filling its box's lines.
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/screens/SMSPhone.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/input/FEPadMessages.h"
#include "feng/text/FETextLayout.h"
#include "tools/DemoFonts.h"

#include <string>
#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

class SMSPhoneTest : public CareerScreensTest
{
  protected:
    CareerSMSRecord Records[8]{};

    void SetUp() override
    {
        CareerScreensTest::SetUp();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, kSMSMailboxPackage);
        AddDemoFrontEndPackage(w, kSMSMessagePackage);
        AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterPhoneScreens();
        TheCareerSaveData.Mailbox = SMSMailbox{};
        ThePhone = PhoneState{PHONE_CLOSED, nullptr, 1, nullptr};
        TheFrameClock.RealFrameCounter = 1;
    }
    void TearDown() override
    {
        ThePhone = PhoneState{PHONE_CLOSED, nullptr, 1, nullptr};
        CareerScreensTest::TearDown();
    }
    // Messages of the given categories, oldest first, unread.
    void Messages(std::initializer_list<int> categories)
    {
        int i = 0;
        for (int c : categories)
        {
            Records[i].Category = (uint8_t)c;
            Records[i].ColourKind = (uint8_t)(i + 1);
            ASSERT_NE(TheCareerSaveData.Mailbox.Add(&Records[i]), nullptr);
            i++;
        }
    }
    // One message opened in the viewer with the demo fonts registered, so that its body wraps as
    // the game lays it out.
    SMSMessageViewer *OpenViewerWithDemoFonts()
    {
        std::vector<TextureDesc> textures;
        std::vector<FEngFontDesc> fonts;
        CollectDemoFonts(&textures, &fonts);
        ChunkWriter w;
        for (const FEngFontDesc &font : fonts)
            AddFEngFontChunk(w, font);
        Files.Register(w);
        Messages({1});
        OpenPhone();
        Frames(2);
        return Viewer();
    }
    static SMSMailboxViewer *Mailbox() { return static_cast<SMSMailboxViewer *>(FEngFindMenuScreen(kSMSMailboxPackage)); }
    static SMSMessageViewer *Viewer() { return static_cast<SMSMessageViewer *>(FEngFindMenuScreen(kSMSMessagePackage)); }
    // A later frame: presses count again.
    static void NextFrame()
    {
        TheFrameClock.RealFrameCounter++;
        Frames(2);
    }
};

TEST_F(SMSPhoneTest, OneUnreadMessageOpensItAndBackShowsItsCategoryWithItSelected)
{
    Messages({3});
    OpenPhone();
    Frames(2);
    EXPECT_EQ(ThePhone.Mode, PHONE_SINGLE_MESSAGE);
    SMSMessageViewer *viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    SMSMailboxEntry *entry = TheCareerSaveData.Mailbox.GetEntry(0);
    EXPECT_EQ(viewer->Entry, entry);
    EXPECT_EQ(entry->Read, 1) << "opened is read";
    viewer->NotificationMessage(FE_PAD_BACK, nullptr, 1, nullptr);
    NextFrame();
    EXPECT_FALSE(FEngIsPackageActive(kSMSMessagePackage));
    SMSMailboxViewer *mailbox = Mailbox();
    ASSERT_NE(mailbox, nullptr);
    EXPECT_EQ(mailbox->Category, 3);
    EXPECT_EQ(mailbox->RowCount, 1);
    EXPECT_EQ(mailbox->CurrentEntry(), entry);
}

TEST_F(SMSPhoneTest, ReadMessagesStayNewUntilThePhoneCloses)
{
    Messages({2, 2, 4});
    OpenPhone();
    Frames(2);
    EXPECT_EQ(ThePhone.Mode, PHONE_MAILBOX);
    SMSMailboxViewer *mailbox = Mailbox();
    ASSERT_NE(mailbox, nullptr);
    ASSERT_EQ(mailbox->RowCount, 3);
    EXPECT_EQ(mailbox->Rows[0], TheCareerSaveData.Mailbox.GetEntry(2)) << "newest first";
    NextFrame();
    mailbox->NotificationMessage(FE_PAD_ACCEPT, nullptr, 1, nullptr);
    Frames(2);
    SMSMessageViewer *viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Entry, TheCareerSaveData.Mailbox.GetEntry(2));
    viewer->NotificationMessage(FE_PAD_BACK, nullptr, 1, nullptr);
    NextFrame();
    mailbox = Mailbox();
    ASSERT_NE(mailbox, nullptr);
    EXPECT_EQ(mailbox->Category, 1);
    EXPECT_EQ(mailbox->RowCount, 3) << "the read message is still new";
    EXPECT_EQ(mailbox->CurrentEntry(), TheCareerSaveData.Mailbox.GetEntry(2)) << "the remembered message";
    NextFrame();
    mailbox->NotificationMessage(FE_PAD_BACK, nullptr, 1, nullptr);
    NextFrame();
    EXPECT_EQ(ThePhone.Mode, PHONE_CLOSED);
    EXPECT_FALSE(FEngIsPackageActive(kSMSMailboxPackage));
    EXPECT_EQ(TheCareerSaveData.Mailbox.GetEntry(2)->Archived, 1);
    EXPECT_EQ(TheCareerSaveData.Mailbox.GetEntry(0)->Archived, 0);
    // Opened again: two new messages, and the read one in its own category.
    OpenPhone();
    Frames(2);
    mailbox = Mailbox();
    ASSERT_NE(mailbox, nullptr);
    EXPECT_EQ(mailbox->RowCount, 2);
    NextFrame();
    for (int i = 0; i < 3; i++) mailbox->NotificationMessage(FE_PAD_RIGHT, nullptr, 1, nullptr);
    EXPECT_EQ(mailbox->Category, 4);
    ASSERT_EQ(mailbox->RowCount, 1);
    EXPECT_EQ(mailbox->Rows[0], TheCareerSaveData.Mailbox.GetEntry(2));
}

TEST_F(SMSPhoneTest, PressesInTheMailboxsFirstFrameAreIgnored)
{
    Messages({2, 2});
    OpenPhone();
    Frames(2);
    SMSMailboxViewer *mailbox = Mailbox();
    ASSERT_NE(mailbox, nullptr);
    for (uint32_t m : {(uint32_t)FE_PAD_BACK, (uint32_t)FE_PAD_ACCEPT, (uint32_t)FE_PAD_RIGHT, (uint32_t)SMS_MSG_DELETE})
        mailbox->NotificationMessage(m, nullptr, 1, nullptr);
    EXPECT_EQ(mailbox->State, 0);
    EXPECT_EQ(mailbox->Category, 1);
    EXPECT_EQ(mailbox->InputEnabled, 1);
    TheFrameClock.RealFrameCounter++;
    mailbox->NotificationMessage(FE_PAD_BACK, nullptr, 1, nullptr);
    EXPECT_EQ(mailbox->State, 1);
}

TEST_F(SMSPhoneTest, ArrowsFollowTheCurrentRow)
{
    const struct
    {
        int Messages;
        int Downs;
        bool Up, Down;
    } cases[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}};
    for (const auto &c : cases)
    {
        TheCareerSaveData.Mailbox = SMSMailbox{};
        // Read already, so that a single message opens the mailbox too.
        for (int i = 0; i < c.Messages; i++) TheCareerSaveData.Mailbox.Add(&Records[i])->Read = 1;
        OpenPhone();
        Frames(2);
        SMSMailboxViewer *mailbox = Mailbox();
        ASSERT_NE(mailbox, nullptr);
        for (int i = 0; i < c.Downs; i++) mailbox->NotificationMessage(FE_PAD_DOWN, nullptr, 1, nullptr);
        EXPECT_EQ(FEngIsObjectVisible(mailbox->UpArrow), c.Up) << c.Messages << " " << c.Downs;
        EXPECT_EQ(FEngIsObjectVisible(mailbox->DownArrow), c.Down) << c.Messages << " " << c.Downs;
        ClosePhone();
        Frames(2);
    }
}

TEST_F(SMSPhoneTest, DeletingTheLastMessageClosesThePhone)
{
    Messages({1, 1});
    OpenPhone();
    Frames(2);
    SMSMailboxViewer *mailbox = Mailbox();
    ASSERT_NE(mailbox, nullptr);
    NextFrame();
    mailbox->NotificationMessage(SMS_MSG_DELETE, nullptr, 1, nullptr);
    EXPECT_EQ(mailbox->InputEnabled, 0);
    mailbox->NotificationMessage(SMS_MSG_DELETE_DECLINED, nullptr, 1, nullptr);
    EXPECT_EQ(mailbox->InputEnabled, 1);
    EXPECT_EQ(mailbox->RowCount, 2);
    mailbox->NotificationMessage(SMS_MSG_DELETE_CONFIRMED, nullptr, 1, nullptr);
    EXPECT_EQ(mailbox->RowCount, 1);
    EXPECT_EQ(TheCareerSaveData.Mailbox.GetEntry(1)->Deleted, 1);
    EXPECT_EQ(TheCareerSaveData.Mailbox.CountUnread(false), 1);
    EXPECT_EQ(mailbox->State, 0);
    mailbox->NotificationMessage(SMS_MSG_DELETE_CONFIRMED, nullptr, 1, nullptr);
    EXPECT_EQ(mailbox->State, 3);
    NextFrame();
    EXPECT_EQ(ThePhone.Mode, PHONE_CLOSED);
    EXPECT_FALSE(FEngIsPackageActive(kSMSMailboxPackage));
}

// The mailbox tints each row's phone icon with its message's colour kind; kinds outside 1..7
// share the first colour.
TEST_F(SMSPhoneTest, MessageKindsColourTheirIcons)
{
    const struct
    {
        int Kind;
        uint32_t Argb;
    } cases[] = {{1, 0xFFC8C82Du}, {4, 0xFFCF3030u}, {7, 0xFF804AB5u}, {0, 0xFF0E9C0Eu}, {9, 0xFF0E9C0Eu}};
    Messages({1, 1, 1, 1, 1});
    const int count = (int)(sizeof(cases) / sizeof(cases[0]));
    for (int i = 0; i < count; i++) Records[i].ColourKind = (uint8_t)cases[i].Kind;
    OpenPhone();
    Frames(2);
    SMSMailboxViewer *mailbox = Mailbox();
    ASSERT_NE(mailbox, nullptr);
    ASSERT_EQ(mailbox->RowCount, count);
    for (int row = 1; row <= count; row++)
    {
        // Newest first: row 1 shows the last message added.
        const auto &c = cases[count - row];
        const FEObject *icon = FEngFindObject(kSMSMailboxPackage, FEHashUpperFormat("ENGAGE_PHONE_ICON_%d", row));
        ASSERT_NE(icon, nullptr) << row;
        FEColor colour;
        FEngGetObjectColor(&colour, icon);
        EXPECT_EQ(colour.ToARGB(), c.Argb) << "kind " << c.Kind;
    }
}

} // namespace

namespace
{

// The width the scrolling text measures a run of characters at: advances with kerning.
float MeasuredWidth(const FEFont *font, const std::u16string &text)
{
    float sum = 0.0f;
    uint32_t previous = 0;
    for (char16_t c : text)
    {
        sum += FEngCharAdvance(font, c, previous, 0);
        previous = c;
    }
    return sum;
}

} // namespace

// The body wraps in the first line's box (its wrap width less the 16 the scrolling text keeps
// free): words are joined until the next would overflow, so each line is full, none is too wide,
// and the lines hold the words in order.
TEST_F(SMSPhoneTest, TheMessageBodyFillsEachLineOfItsBoxBeforeWrapping)
{
    SMSMessageViewer *viewer = OpenViewerWithDemoFonts();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->Text.Font, nullptr) << "the first line's font";
    EXPECT_EQ(viewer->Text.BoxWidth, 360.0f) << "the demo body's box";

    const std::u16string body = u"Meet the crew at the docks after dark and bring your fastest car because the "
                                u"race starts the moment the last driver arrives and nobody waits for a latecomer";
    viewer->Text.SetText((const wchar16 *)body.c_str());
    const int lines = viewer->Text.GetLineCount();
    int words = 1;
    for (char16_t c : body)
        words += c == u' ' ? 1 : 0;
    ASSERT_GE(lines, 2) << "the body is wider than one line";
    EXPECT_LE(lines * 3, words) << "lines of several words, not one a line";
    const float room = viewer->Text.BoxWidth - 16.0f;
    std::u16string joined;
    for (int i = 0; i < lines; i++)
    {
        const std::u16string line((const char16_t *)viewer->Text.GetLine(i));
        EXPECT_LE(MeasuredWidth(viewer->Text.Font, line), room) << "line " << i;
        if (i + 1 < lines)
        {
            const std::u16string next((const char16_t *)viewer->Text.GetLine(i + 1));
            const std::u16string word = next.substr(0, next.find(u' '));
            EXPECT_GT(MeasuredWidth(viewer->Text.Font, line + u" " + word), room)
                << "line " << i << " takes the next word when it fits";
        }
        joined += (i > 0 ? u" " : u"") + line;
    }
    EXPECT_TRUE(joined == body) << "the lines hold the words in order";
}

// The longest body the mailbox keeps shows whole: every word reaches a line, in order, however
// many lines and paragraphs it wraps into.
TEST_F(SMSPhoneTest, TheLongestBodyKeepsItsLastLines)
{
    SMSMessageViewer *viewer = OpenViewerWithDemoFonts();
    ASSERT_NE(viewer, nullptr);
    for (const char16_t *word : {u"RACE ", u"A^"})
    {
        std::u16string body;
        int n = 0;
        while (body.size() + 12 <= SMS_BODY_CHARACTERS)
            body += word + std::u16string(1, (char16_t)(u'0' + n++ % 10));
        body += u" THE END";
        ASSERT_LE(body.size(), (size_t)SMS_BODY_CHARACTERS);
        viewer->Text.SetText((const wchar16 *)body.c_str());
        const int lines = viewer->Text.GetLineCount();
        ASSERT_GT(lines, 10);
        const std::u16string last((const char16_t *)viewer->Text.GetLine(lines - 1));
        EXPECT_NE(last.find(u"THE END"), std::u16string::npos) << "the body's last words are on its last line";
    }
}
