/*
 * Picks one tip that suits what is being loaded and shows it on the tips screen. On its first tick
 * the screen turns the game's state into a bit mask, draws one of the table's matching tips and
 * shows it at once, or after its picture has streamed in. The screen lives in memory reserved
 * beforehand, and sScreenAlive tells whether that memory is in use. The picture callback may come
 * after the screen has gone, so it looks the screen up again instead of keeping a pointer.
 */
#include "fe/shell/LoadingTips.h"

#include <cstdint>
#include <initializer_list>
#include <new>

#include "base/StringHash.h"
#include "base/bRandom.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ShellUtilities.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

uint8_t gLoadingTipsFinished = 1;

namespace
{
// Set when a screen is built in the reserved memory and cleared by its destructor, so that a
// second one is never built over a live one.
bool sScreenAlive = false;
// The tips are presentation only: their draws come from a sequence of their own, so that a loading
// screen leaves the game's random sequence as it was.
unsigned int sTipSeed = 0x7A1C5EEDu;

// These must stay above kLoadingTips, whose rows copy them: objects set up at run time in one file
// are initialised in the order they are defined.
const uint32_t kPictureGarage = bStringHash("LOADING_TIP_GARAGE");
const uint32_t kPictureCity = bStringHash("LOADING_TIP_CITY");
const uint32_t kPictureRace = bStringHash("LOADING_TIP_RACE");

// The title and text labels of row n (1-based): "TIP_TITLE_<n>" and "TIP_TEXT_<n>".
LoadingTip Row(uint16_t mask, uint32_t picture, int n)
{
    char title[24], text[24];
    FEngSPrintf(title, sizeof(title), "TIP_TITLE_%d", n);
    FEngSPrintf(text, sizeof(text), "TIP_TEXT_%d", n);
    return {mask, picture, FEHashUpper(title), FEHashUpper(text)};
}

enum
{
    kGameFlowLoadingFrontEnd = 1,
    kGameFlowLoadingRegion = 4,
    kGameFlowLoadingTrack = 5,
    kShopKinds = 7,
};
} // namespace

// A tip fits when its mask shares at least one bit with the situation, so the first row, with 0x3,
// fits either of two situations. FindLoadingTip counts matches in this order.
const LoadingTip kLoadingTips[LOADING_TIP_COUNT] = {
    Row(0x3, kPictureCity, 1),     Row(0x80, kPictureGarage, 2), Row(0x10, 0, 3),
    Row(0x20, kPictureGarage, 4),  Row(0x40, 0, 5),              Row(0x400, kPictureGarage, 6),
    Row(0x100, 0, 7),              Row(0x40, kPictureGarage, 8), Row(0x8, kPictureGarage, 9),
    Row(0x80, 0, 10),              Row(0x10, kPictureGarage, 11), Row(0x1000, kPictureRace, 12),
    Row(0x2, kPictureCity, 13),    Row(0x2, 0, 14),              Row(0x2, kPictureRace, 15),
    Row(0x800, kPictureRace, 16),  Row(0x2000, kPictureCity, 17), Row(0x2, 0, 18),
    Row(0x2, kPictureCity, 19),    Row(0x2, 0, 20),              Row(0x2, kPictureRace, 21),
    Row(0x2, 0, 22),               Row(0x2, kPictureCity, 23),   Row(0x2, 0, 24),
    Row(0x2, kPictureGarage, 25),  Row(0x2, 0, 26),              Row(0x2, kPictureRace, 27),
    Row(0x2, 0, 28),               Row(0x4, kPictureRace, 29),   Row(0x4, 0, 30),
    Row(0x4, kPictureCity, 31),    Row(0x4, 0, 32),
};

// Returns the bits that fit the current load, or 0 when no tip should show. Online play is decided
// first and hides all other cases.
uint32_t GetLoadingTipSituation()
{
    const FEDatabase &db = TheFEDatabase;
    if (db.GameMode == GAME_MODE_ONLINE)
        return LOADING_TIP_ONLINE;
    if (!db.IsFreeRoamMode())
        return 0;
    const int state = gGameFlowLinks.GetState();
    if (state == kGameFlowLoadingFrontEnd)
    {
        uint32_t shop = 0;
        int kind = -1;
        if (!gShellScreenLinks.EngagedShop(&shop, &kind))
            return 0;
        uint32_t mask = shop == LOADING_TIP_SPONSOR_SHOP_HASH ? LOADING_TIP_SHOP | LOADING_TIP_SPONSOR_SHOP : LOADING_TIP_SHOP;
        // Each kind from 0 to 6 has its own bit, found by shifting the first one; kind 2 shifts it
        // by two. A kind outside the range adds no bit, and the general shop bit stays.
        if (kind >= 0 && kind < kShopKinds)
            mask |= LOADING_TIP_SHOP_KIND_0 << kind;
        return mask;
    }
    if (state == kGameFlowLoadingRegion || state == kGameFlowLoadingTrack)
    {
        const int stage = gShellScreenLinks.CareerStage();
        // Stage 1 counts as past the first only once it has a regular win: stage 1 with no wins
        // gets the region bit alone, stage 1 with one win gets both.
        const bool pastFirst = stage > 1 || (stage == 1 && gShellScreenLinks.CareerRegularWins(1) >= 1);
        uint32_t mask = pastFirst ? LOADING_TIP_CAREER_REGION | LOADING_TIP_PAST_FIRST_STAGE : LOADING_TIP_CAREER_REGION;
        if (TheRaceCoordinator != nullptr)
        {
            const int event = TheRaceParameters.EventId;
            // The flag goes before the event number, so event 4175 with the flag set gets the
            // flagged bit and not the drift bit.
            if (gShellScreenLinks.RaceTipsFlag())
                mask |= LOADING_TIP_FLAGGED_RACE;
            else if (event >= 4174 && event <= 4179)
                mask |= LOADING_TIP_DRIFT_EVENT;
        }
        return mask;
    }
    return 0;
}

int CountLoadingTips(uint32_t mask)
{
    int n = 0;
    for (const LoadingTip &tip : kLoadingTips)
        if ((tip.Mask & mask) != 0)
            n++;
    return n;
}

// The index goes down only on tips that match, because the mask is tested first. With mask 0x4 and
// index 1, row 29 takes it to 0 and row 30 is returned. An index at or beyond the count gives
// null.
const LoadingTip *FindLoadingTip(uint32_t mask, int index)
{
    for (const LoadingTip &tip : kLoadingTips)
        if ((tip.Mask & mask) != 0 && index-- == 0)
            return &tip;
    return nullptr;
}

bool ReserveLoadingTipsScreenMemory()
{
    return ReserveScreenMemory(FE_RESERVED_LOADING_TIPS, sizeof(LoadingTipsScreen)) != nullptr;
}

MenuScreen *CreateLoadingTipsScreen(const FEScreenCreateData *data)
{
    // The memory must have been reserved before, and be large enough; otherwise no screen is made.
    if (sScreenAlive || gLoadingTipsScreenMemory == nullptr ||
        ReservedScreenMemorySize(FE_RESERVED_LOADING_TIPS) < sizeof(LoadingTipsScreen))
        return nullptr;
    sScreenAlive = true;
    return new (gLoadingTipsScreenMemory) LoadingTipsScreen(data);
}

// The cast is made only when the screen found under the package's name is the very one built in
// the reserved memory.
static LoadingTipsScreen *AliveTipsScreen()
{
    MenuScreen *screen = FEngFindMenuScreen(LOADING_TIPS_PACKAGE);
    return sScreenAlive && screen != nullptr && (void *)screen == gLoadingTipsScreenMemory
               ? static_cast<LoadingTipsScreen *>(screen)
               : nullptr;
}

LoadingTipsScreen::LoadingTipsScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    for (uint32_t object : {LOADING_TIP_TITLE_OBJECT, LOADING_TIP_TEXT_OBJECT, LOADING_TIP_PICTURE_OBJECT})
        FEngHide(PackageName, object);
}

// Gives back the picture the screen still holds, and clears sScreenAlive so that the memory can be
// used again.
LoadingTipsScreen::~LoadingTipsScreen()
{
    if (HeldPicture != 0)
        eUnloadStreamingTexture(HeldPicture);
    HeldPicture = 0;
    gLoadingTipsFinished = 1;
    sScreenAlive = false;
}

// Lets an ordinary delete run the destructor without freeing the block, which did not come from
// new.
void LoadingTipsScreen::operator delete(void *)
{
    // The memory stays reserved for the next tips screen.
}

void LoadingTipsScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // The choice waits for the first tick and is made once; TipChosen turns later ticks away.
    if (message != FE_MESSAGE_TICK || TipChosen)
        return;
    TipChosen = 1;
    ChooseTip();
}

void LoadingTipsScreen::ChooseTip()
{
    const uint32_t mask = GetLoadingTipSituation();
    const int count = CountLoadingTips(mask);
    // The random draw is skipped when nothing matches, so its range is never 0.
    Tip = count > 0 ? FindLoadingTip(mask, (int)bRandomSeeded((unsigned)count, &sTipSeed)) : nullptr;
    if (Tip == nullptr)
    {
        gLoadingTipsFinished = 1;
        ShowTip(nullptr);
    }
    else if (Tip->Picture != 0)
        LoadPicture();
    else
        ShowTip(Tip);
}

void LoadingTipsScreen::LoadPicture()
{
    if (HeldPicture != 0)
        eUnloadStreamingTexture(HeldPicture);
    // Cleared before the request, because the callback takes an arriving picture equal to
    // HeldPicture for a surplus one and unloads it.
    HeldPicture = 0;
    const uint32_t picture = Tip->Picture;
    FEngSetImageTextureHash(PackageName, LOADING_TIP_PICTURE_OBJECT, picture);
    // A picture that no open pack holds never arrives: the tip's words show without it.
    if (!eLoadStreamingTexture(picture, OnLoadingTipPictureLoaded, (void *)(uintptr_t)picture))
    {
        // A copy with picture 0 makes ShowTip leave the picture out, while the shared table stays
        // unchanged.
        const LoadingTip words = {Tip->Mask, 0, Tip->Title, Tip->Text};
        ShowTip(&words);
    }
}

// Shows only the parts that are not 0; a null tip hides everything and leaves ShownTime as it was.
void LoadingTipsScreen::ShowTip(const LoadingTip *tip)
{
    if (tip == nullptr)
    {
        for (uint32_t object : {LOADING_TIP_TITLE_OBJECT, LOADING_TIP_TEXT_OBJECT, LOADING_TIP_PICTURE_OBJECT})
            FEngHide(PackageName, object);
        return;
    }
    if (tip->Title != 0)
    {
        FEngShow(PackageName, LOADING_TIP_TITLE_OBJECT);
        FEngSetStringLabel(PackageName, LOADING_TIP_TITLE_OBJECT, tip->Title);
    }
    if (tip->Text != 0)
    {
        FEngShow(PackageName, LOADING_TIP_TEXT_OBJECT);
        FEngSetStringLabel(PackageName, LOADING_TIP_TEXT_OBJECT, tip->Text);
    }
    if (tip->Picture != 0)
    {
        FEngShow(PackageName, LOADING_TIP_PICTURE_OBJECT);
        FEngSetScriptHash(PackageName, LOADING_TIP_SHOW_OBJECT, LOADING_TIP_SHOW_SCRIPT, true);
    }
    ShownTime = TheFrameClock.RealTime4000;
}

// The argument is the picture's hash, not a screen, so it stays valid when the screen has gone.
// The arrival brings a reference, which is either unloaded here or kept in HeldPicture for the
// destructor to release.
void OnLoadingTipPictureLoaded(void *argument)
{
    const uint32_t hash = (uint32_t)(uintptr_t)argument;
    LoadingTipsScreen *screen = AliveTipsScreen();
    // A second arrival of the picture the screen holds already is a second reference: it goes.
    if (screen == nullptr || screen->Tip == nullptr || screen->Tip->Picture != hash || screen->HeldPicture == hash)
    {
        eUnloadStreamingTexture(hash);
        return;
    }
    screen->HeldPicture = hash;
    screen->ShowTip(screen->Tip);
}
