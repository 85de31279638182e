// The shop's dialogs put their buttons where the dialog screen reads them: a lone button in the
// third place, two buttons in the first two; no word is read past the buttons given.
#include "fe/shops/tests/ShopScreensTestData.h"

#include "fe/shops/ShopScreenDialogs.h"

#include <vector>

namespace
{

class ShopScreenDialogsTest : public ShopScreensTest
{
};

TEST_F(ShopScreenDialogsTest, ButtonsStandWhereTheDialogReadsThem)
{
    ASSERT_TRUE(FEngPushPackage("UI_Paint.fng", nullptr, 1, nullptr));
    Frame();
    const struct
    {
        const char *Name;
        void (*Show)();
        int Buttons;
        std::vector<uint32_t> Labels, Messages;
    } cases[] = {
        {"notice", [] { ShowShopNotice("UI_Paint.fng", 0x1234u, 0xAAAAu); }, 1, {0, 0, FE_LABEL_OK}, {0, 0, 0xAAAAu}},
        {"question", [] { ShowShopQuestion("UI_Paint.fng", 0x1234u, 0xBBBBu, 0xCCCCu); }, 2,
         {FE_LABEL_YES, FE_LABEL_NO, 0}, {0xBBBBu, 0xCCCCu, 0}},
        {"one of a caller's own", [] {
             const uint32_t labels[1] = {0x5555u}, messages[1] = {0xDDDDu};
             ShowShopDialog("UI_Paint.fng", "GenericDialog_SMALL.fng", 1, labels, messages, 0, false, 0x1234u);
         }, 1, {0, 0, 0x5555u}, {0, 0, 0xDDDDu}},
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
    }
}

} // namespace
