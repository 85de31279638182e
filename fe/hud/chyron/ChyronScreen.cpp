/*
 * Runs the music's track banner from push to pop. ShowChyronForTrack ends the banner on show and
 * calls ShowChyron, which pushes the package for the game flow's state, finds the screen made in
 * the static block and hands it the texts. SetTexts shows the banner at once or leaves it to the
 * tick message, which compares real-time stamps to start, hide and pop it. The delay and the
 * request stamp are globals, so they can be set before a screen exists.
 */
#include "fe/hud/chyron/ChyronScreen.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

ChyronScreen *gCurrentChyron;
int32_t gChyronPendingDelay;
int32_t gChyronRequestStamp;
int32_t gChyronAllowed = 1;

namespace
{

const int32_t kShowTicks = (int32_t)(7.2f * 4000.0f);   // the banner's stay
const int32_t kPopTicks = (int32_t)(8.2f * 4000.0f);    // its hide script's end

// The one block the chyron screen lives in; in use while a chyron screen exists.
alignas(ChyronScreen) unsigned char sBlock[sizeof(ChyronScreen)];
bool sBlockInUse;

int32_t RealNow() { return TheFrameClock.RealTime4000; }

int TextLength(const char *text) { return text != nullptr ? (int)std::strlen(text) : 0; }

// The push flags of the banner's package: over the front-most entry, without a reference.
const uint32_t kChyronPushFlags = 14;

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
    // The block is static storage, so no memory is freed; clearing the mark lets
    // CreateChyronScreen build the next screen.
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

void ChyronScreen::End()
{
    Showing = false;
    HideStarted = false;
    if (gCurrentChyron == this) gCurrentChyron = nullptr;
    FEngPopPackage(Package);
}

void ChyronScreen::SetTexts(const char *title, const char *artist, const char *album)
{
    int longest = TextLength(title);
    if (TextLength(artist) > longest) longest = TextLength(artist);
    if (TextLength(album) > longest) longest = TextLength(album);
    // The scripts must be chosen before Show, which plays ShowScript. The length is in bytes:
    // texts of 12, 20 and 36 give 36, above 35, so LONG and LONG_GO.
    ChyronScriptsForLength(longest, &ShowScript, &HideScript);
    FEngPrintf(Package, CHYRON_TITLE_TEXT, "%s", title != nullptr ? title : "");
    FEngPrintf(Package, CHYRON_ARTIST_TEXT, "%s", artist != nullptr ? artist : "");
    FEngPrintf(Package, CHYRON_ALBUM_TEXT, "%s", album != nullptr ? album : "");
    if (gChyronPendingDelay < 1)
    {
        Show();
        return;
    }
    // Both stamps are set because the tick reloads the member from the global; the wait thus
    // counts from the arrival of the texts.
    RequestStamp = RealNow();
    gChyronRequestStamp = RequestStamp;
}

void ChyronScreen::Hide()
{
    // The tick calls this repeatedly once 28800 ticks have passed: the first call starts the
    // script, later ones wait until more than 32800 ticks after the show.
    if (!HideStarted)
    {
        FEngSetScript(Package, CHYRON_BANNER_OBJECT, HideScript, true);
        HideStarted = true;
        return;
    }
    if (RealNow() - ShowStamp <= kPopTicks) return;
    End();
}

void ChyronScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message != FE_MESSAGE_TICK) return;
    if (Showing && RealNow() - ShowStamp > kShowTicks) Hide();
    RequestStamp = gChyronRequestStamp;
    // A delay of 3 shows the banner once more than 12000 ticks have passed since the stamp.
    // Clearing the delay afterwards makes the request count once.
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

void ChyronScriptsForLength(int length, const char **show, const char **hide)
{
    if (length <= CHYRON_SHORT_TEXT)
    {
        *show = "SHORT";
        *hide = "SHORT_GO";
    }
    else if (length > CHYRON_MID_TEXT)
    {
        *show = "LONG";
        *hide = "LONG_GO";
    }
    else
    {
        *show = "MID";
        *hide = "MID_GO";
    }
}

const char *ChyronPackageName()
{
    return gGameFlowLinks.GetState() == GAME_FLOW_STATE_IN_FRONTEND ? "Chyron_FE.fng" : "Chyron_IG.fng";
}

ChyronScreen *FindChyronScreen(const char *package)
{
    if (!sBlockInUse) return nullptr;
    ChyronScreen *screen = reinterpret_cast<ChyronScreen *>(sBlock);
    // Both packages share the block, so the screen in it counts only if the engine also names it
    // as this package's screen.
    return FEngFindMenuScreen(package) == screen ? screen : nullptr;
}

void ShowChyron(const char *title, const char *artist, const char *album)
{
    const char *package = ChyronPackageName();
    if (!FEngIsPackageActive(package)) FEngPushPackageEx(kChyronPushFlags, package, nullptr, 0, nullptr);
    if (ChyronScreen *screen = FindChyronScreen(package)) screen->SetTexts(title, artist, album);
}

void ShowChyronForTrack(const char *title, const char *artist, const char *album)
{
    if (gChyronAllowed == 0) return;
    // gCurrentChyron is set by Show alone, so a banner still waiting for its delay is not ended
    // here; ShowChyron gives it the new texts if its package is active.
    if (gCurrentChyron != nullptr) gCurrentChyron->End();
    ShowChyron(title, artist, album);
}

void PopChyron()
{
    if (ChyronScreen *screen = FindChyronScreen(ChyronPackageName())) screen->End();
}

void SetChyronDelay(int seconds)
{
    gChyronPendingDelay = seconds;
}

void RegisterChyronScreens()
{
    static const FEScreenRow kRows[] = {{"Chyron_FE.fng", CreateChyronScreen}, {"Chyron_IG.fng", CreateChyronScreen}};
    FERegisterScreenRows(kRows, 2);
}
