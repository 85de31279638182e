// The shop's dialogs put their buttons where the dialog screen reads them: a lone button in the
// third place, two buttons in the first two; no word is read past the buttons given. Each dialog
// opens over the asking package in the package asked for, shows its label's text and answers back
// as it was told (a notice with its own message, a question with its "no").
#include "fe/shops/tests/ShopScreensTestData.h"

#include "fe/shops/ShopScreenDialogs.h"
#include "tools/LanguageWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

const uint32_t kText = 0x1234u;

class ShopScreenDialogsTest : public ShopScreensTest
{
};

TEST_F(ShopScreenDialogsTest, ButtonsStandWhereTheDialogReadsThem)
{
    LanguageDesc language;
    language.Strings = {{kText, "SHOP DIALOG TEXT"}};
    LanguageTableFixture table(language);
    ASSERT_TRUE(table.Loaded());
    ASSERT_TRUE(FEngPushPackage("UI_Paint.fng", nullptr, 1, nullptr));
    Frame();
    const struct
    {
        const char *Name;
        void (*Show)();
        int Buttons;
        std::vector<uint32_t> Labels, Messages;
        uint32_t Back;
        bool BackAllowed;
        const char *Package;
    } cases[] = {
        {"notice", [] { ShowShopNotice("UI_Paint.fng", kText, 0xAAAAu); }, 1, {0, 0, FE_LABEL_OK}, {0, 0, 0xAAAAu},
         0xAAAAu, true, "GenericDialog_SMALL.fng"},
        {"question", [] { ShowShopQuestion("UI_Paint.fng", kText, 0xBBBBu, 0xCCCCu); }, 2,
         {FE_LABEL_YES, FE_LABEL_NO, 0}, {0xBBBBu, 0xCCCCu, 0}, 0xCCCCu, true, "GenericDialog_SMALL.fng"},
        {"one of a caller's own", [] {
             const uint32_t labels[1] = {0x5555u}, messages[1] = {0xDDDDu};
             ShowShopDialog("UI_Paint.fng", "GenericDialog_LARGE.fng", 1, labels, messages, 0, false, kText);
         }, 1, {0, 0, 0x5555u}, {0, 0, 0xDDDDu}, 0, false, "GenericDialog_LARGE.fng"},
        {"two of a caller's own", [] {
             const uint32_t labels[2] = {0x6666u, 0x7777u}, messages[2] = {0xEEEEu, 0xFFFFu};
             ShowShopDialog("UI_Paint.fng", "GenericDialog_SMALL.fng", 2, labels, messages, 0x9999u, true, kText);
         }, 2, {0x6666u, 0x7777u, 0}, {0xEEEEu, 0xFFFFu, 0}, 0x9999u, true, "GenericDialog_SMALL.fng"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Name);
        FEResetDialogs();
        c.Show();
        ASSERT_NE(gFECurrentDialog.Handle, 0u);
        EXPECT_EQ(gFECurrentDialog.ButtonCount, c.Buttons);
        EXPECT_EQ(std::vector<uint32_t>(gFECurrentDialog.Label, gFECurrentDialog.Label + 3), c.Labels);
        EXPECT_EQ(std::vector<uint32_t>(gFECurrentDialog.Message, gFECurrentDialog.Message + 3), c.Messages);
        EXPECT_EQ(gFECurrentDialog.BackMessage, c.Back);
        EXPECT_EQ(gFECurrentDialog.BackAllowed, c.BackAllowed ? 1 : 0);
        ASSERT_NE(gFECurrentDialog.ParentPackage, nullptr);
        EXPECT_STREQ(gFECurrentDialog.ParentPackage, "UI_Paint.fng");
        ASSERT_NE(gFECurrentDialog.DialogPackage, nullptr);
        EXPECT_STREQ(gFECurrentDialog.DialogPackage, c.Package);
        EXPECT_EQ(std::string(gFECurrentDialog.Text), "SHOP DIALOG TEXT");
    }
}

} // namespace
