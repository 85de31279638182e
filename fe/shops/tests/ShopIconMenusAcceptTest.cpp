// The shops' icon menus on their demo packages take the pad's accept as a press of the chosen
// icon, as the main menu does: accept plays the sound a press plays (the locked sound on a locked
// icon, the select sound on an open one) and is remembered as the press.
#include "fe/shops/tests/AccessoryShopTestData.h"

namespace
{

class ShopIconMenusAcceptTest : public AccessoryShopTest
{
  protected:
    struct Heard
    {
        int Sounds;
        int LastSound;
        uint32_t Remembered;
        int Locked;
    };
    // Opens the menu afresh, sends the message to its current icon and tells what followed.
    Heard Press(const char *package, uint32_t message)
    {
        Enter(CUSTOMIZE_ORIGIN_CAREER_HOME);
        Context->accessoryMode = 0; // a press of a sub-category before changed it
        IconScrollerMenu *menu = Open<IconScrollerMenu>(package);
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr)
            return {};
        const int locked = menu->Scroller.GetCurrent() != nullptr ? menu->Scroller.GetCurrent()->Locked : -1;
        const int before = GetFrontEndSoundCount();
        menu->HandleMessage(message, nullptr, 0, gFEngine->FindActive(package));
        const Heard heard{GetFrontEndSoundCount() - before, GetLastFrontEndSound(), menu->RememberedMessage, locked};
        FEngPopPackage(package);
        Frame();
        Context->ExitShop();
        return heard;
    }
};

TEST_F(ShopIconMenusAcceptTest, AcceptIsAPressOfTheChosenIcon)
{
    int locked = 0, open = 0;
    for (const char *package : {"UI_ChooseCustomizeCategory.fng", "UI_ChoosePaintCategory.fng",
                                "UI_ChooseVinylLayer.fng", "UI_DecalMain.fng", "UI_ChooseRimBrand.fng",
                                "UI_CustomNeonMain.fng", "UI_ICEMAIN.fng"})
    {
        SCOPED_TRACE(package);
        const Heard pressed = Press(package, FE_MESSAGE_BUTTON_PRESSED);
        const Heard accepted = Press(package, FE_MESSAGE_PAD_ACCEPT);
        ASSERT_GE(pressed.Sounds, 1) << "a press is heard";
        EXPECT_EQ(accepted.Sounds, pressed.Sounds);
        EXPECT_EQ(accepted.LastSound, pressed.LastSound);
        EXPECT_EQ(accepted.Remembered, pressed.Remembered);
        (pressed.Locked == 1 ? locked : open)++;
    }
    // Both a locked icon's refusal and an open icon's press are compared.
    EXPECT_GT(locked, 0);
    EXPECT_GT(open, 0);
}

} // namespace
