#include "fe/hud/chyron/ChyronScreen.h"

#include <cstdio>
#include <new>

#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"

ChyronScreen *gCurrentChyron;
int32_t gChyronPendingDelay;
int32_t gChyronRequestStamp;

namespace
{

const int32_t kShowTicks = (int32_t)(7.2f * 4000.0f);   // the banner's stay
const int32_t kPopTicks = (int32_t)(8.2f * 4000.0f);    // its hide script's end

// The one block the chyron screen lives in; in use while a chyron screen exists.
alignas(ChyronScreen) unsigned char sBlock[sizeof(ChyronScreen)];
bool sBlockInUse;

int32_t RealNow() { return TheFrameClock.RealTime4000; }

} // namespace

ChyronScreen::ChyronScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    std::snprintf(Package, sizeof(Package), "%s", PackageName != nullptr ? PackageName : "");
    RequestStamp = gChyronRequestStamp;
}

ChyronScreen::~ChyronScreen()
{
    if (gCurrentChyron == this) gCurrentChyron = nullptr;
}

void ChyronScreen::operator delete(void *p)
{
    if (p == sBlock) sBlockInUse = false;
}

void ChyronScreen::Show()
{
    Showing = true;
    HideStarted = false;
    ShowStamp = RealNow();
    FEngSetScript(Package, CHYRON_BANNER_OBJECT, ShowScript, true);
    gCurrentChyron = this;
}

void ChyronScreen::Hide()
{
    if (!HideStarted)
    {
        FEngSetScript(Package, CHYRON_BANNER_OBJECT, HideScript, true);
        HideStarted = true;
        return;
    }
    if (RealNow() - ShowStamp <= kPopTicks) return;
    Showing = false;
    if (gCurrentChyron == this) gCurrentChyron = nullptr;
    HideStarted = false;
    FEngPopPackage(Package);
}

void ChyronScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message != FE_MESSAGE_TICK) return;
    if (Showing && RealNow() - ShowStamp > kShowTicks) Hide();
    RequestStamp = gChyronRequestStamp;
    if (gChyronPendingDelay >= 1 && RealNow() - RequestStamp > gChyronPendingDelay * 4000 && !Showing)
    {
        Show();
        gChyronPendingDelay = 0;
    }
}

MenuScreen *CreateChyronScreen(const FEScreenCreateData *data)
{
    if (sBlockInUse) return nullptr;
    sBlockInUse = true;
    return new (sBlock) ChyronScreen(data);
}

void ChyronRequestShow(int delaySeconds)
{
    gChyronPendingDelay = delaySeconds;
    gChyronRequestStamp = RealNow();
}

void RegisterChyronScreens()
{
    static const FEScreenRow kRows[] = {{"Chyron_FE.fng", CreateChyronScreen}, {"Chyron_IG.fng", CreateChyronScreen}};
    FERegisterScreenRows(kRows, 2);
}
