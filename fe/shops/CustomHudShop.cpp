/*
 * Runs the shop for custom HUD styles as two cooperating screens: a browser that lists, sells and
 * fits styles, and a customiser that draws the preview and lets the player pick colours in three
 * stages. They share gHudShopState and gHudColours, and pass control by queued messages and
 * package control masks. Accepting a style with colours sends the player through backing,
 * character and needle, after which the browser asks whether to fit or buy it. The browser pushes
 * the customiser's package in its constructor and must pop it again before it goes itself.
 */
#include "fe/shops/CustomHudShop.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/ResourceFile.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarSlots.h"
#include "cars/ride/RideInfo.h"
#include "customization/CustomizationLinks.h"
#include "customization/paint/HudColourPreview.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/shops/RimBrands.h"
#include "customization/shops/ShopServices.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerUnlocks.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/shops/IceSelectionScreen.h"
#include "fe/shops/ShopCategoryItems.h"
#include "fe/shops/ShopScreenDialogs.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconScrollerMenu.h"
#include "race/coordinator/UnitsOption.h"
#include "runstate/FrameClock.h"

#include <cstdio>
#include <initializer_list>

// Says which screen reacts to input. The comparisons rely on the order chosen, style, backing,
// character, needle, with the last four consecutive, because the code steps through them with ++
// and -- and subtracts HUD_STATE_BACKING to get a stage index.
int32_t gHudShopState = HUD_STATE_STYLE;

namespace
{

const uint32_t kBrowserHelp = 0x1B2794C7u, kCustomizerHelp = 0xADA7304Bu;
const uint32_t kColourPanel = 0xDB285767u, kStageTitle = 0xDC0EBA9Cu;
const uint32_t kLeftArrow = 0xD1CDA594u, kRightArrow = 0x9345E4A7u;
const uint32_t kUnitsMetric = 0x8569A25Fu, kUnitsImperial = 0x8569AB44u;
const char kGroup[] = "Non_Interactive_Group";

// The preview objects and the texture-name formats they take for a style.
const struct
{
    const char *Object;
    const char *Format;
} kStyleTextures[] = {
    {"3rdperson_Turbofill", "3RDPERSON_TURBOFILL_CUSTOM_%02d"},
    {"3rdperson_TurboDial", "3RDPERSON_TURBODIAL_CUSTOM_%02d"},
    {"3rdperson_Turbolines", "3RDPERSON_TURBOLINES_CUSTOM_%02d"},
    {"tach_fill", "TACH_FILL_CUSTOM_%02d"},
    {"3rdPersonNeedle", "3RDPERSON_RPMDIAL_CUSTOM_%02d"},
};

// The customiser whose texture load is awaited; a load that completes after its screen went
// finds none.
HUD_Customizer *sLoadingCustomizer = nullptr;

// The style number is padded to two digits before hashing: style 3 with the tach_fill format gives
// TACH_FILL_CUSTOM_03.
uint32_t TextureOf(const char *format, int style)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, style);
    return bStringHash(name);
}

// A null style gives 0, the same as a style without the attribute; OfferStyle treats index 0 as
// having no colours to choose.
int StyleIndex(const CarPart *style)
{
    return style != nullptr ? (int)style->GetAttribute(HUD_ATTRIB_INDEX, 0) : 0;
}

bool IsStock(const CarPart *part)
{
    return part != nullptr && part->GetUpgradeLevel() == 0;
}

// Packs a stored colour with full opacity: red 255, green 128 and blue 0 give 0xFFFF8000.
// ApplyColour takes such a value apart again.
uint32_t Argb(const HudColourRecord &c)
{
    return 0xFF000000u | ((c.Red & 0xFF) << 16) | ((c.Green & 0xFF) << 8) | (c.Blue & 0xFF);
}

} // namespace

MenuScreen *CreateCustomHUD_Browser(const FEScreenCreateData *data)
{
    return new ("CustomHUD_Browser") CustomHUD_Browser(data);
}

MenuScreen *CreateHUD_Customizer(const FEScreenCreateData *data)
{
    return new ("HUD_Customizer") HUD_Customizer(data);
}

// ---------------------------------------------------------------------------------------------
// The style list.

CustomHUD_Browser::CustomHUD_Browser(const FEScreenCreateData *data) : IcePartsBrowser(data, false)
{
    // The state is global and outlives the screen, so each visit has to reset it.
    gHudShopState = HUD_STATE_STYLE;
    BuildStyleList();
    CacheHudColours();
    UpdateTexts();
    FollowEnds();
    FEngPushPackage(HUD_CUSTOMIZER_PACKAGE, PackageName, 255, nullptr);
    FEngSetPackageInputMasks(PackageName, 255);
    HelpLabel = kBrowserHelp;
}

void CustomHUD_Browser::BuildStyleList()
{
    // With no parts there is nothing to select, so the list is not given input here.
    if (FillList(nullptr) == 0)
        return;
    PartList.SetCurrent(PartList.First());
    PartList.InputOn = 1;
    PartList.SetVisible(true);
    gCustomizationLinks.SetGarageCameraView((uint32_t)Slot(), 0, 0, 0);
}

void CustomHUD_Browser::UpdateTexts()
{
    const CarPart *style = CurrentPart();
    if (style != nullptr)
        FEngPrintf(PackageName, OVERLAY_PART_NAME, "%s", GetPartDisplayName(style));
    SideScrollBar.Update(1, PartCount, PartList.GetCurrentIndex());
    // The customiser compares this index with the style it shows on each tick, so writing it is
    // what makes the preview change.
    if (style != nullptr)
        gHudColours.HudIndex = (uint32_t)StyleIndex(style);
    // The price appears in free roam, unless the shop was entered from the career home.
    if (TheFEDatabase.IsFreeRoamMode() && TheShopSession.entryKind != CUSTOMIZE_ORIGIN_CAREER_HOME && style != nullptr)
    {
        FEngShow(PackageName, OVERLAY_PRICE);
        FEngPrintf(PackageName, OVERLAY_PRICE, "%$d", GetPartUnlockValue(CARSLOT_CUSTOM_HUD, style));
    }
    else
        FEngHide(PackageName, OVERLAY_PRICE);
}

void CustomHUD_Browser::UndimAll()
{
    for (const char *package : {ICE_MENU_PACKAGE, (const char *)PackageName, HUD_CUSTOMIZER_PACKAGE})
        FEngSetScript(package, OVERLAY_MAIN_GROUP, "UNDIM", true);
}

// The style on offer: a style with colours first has its colours chosen; then (or at once for a
// style without colours) it is fitted, bought or refused.
void CustomHUD_Browser::OfferStyle()
{
    const CarPart *style = CurrentPart();
    if (style == nullptr || leaving)
        return;
    // A call that finds armed clear just sets it, so that call makes no offer.
    if (!armed)
    {
        armed = 1;
        return;
    }
    const int index = StyleIndex(style);
    // While the state is still the style list, a style with colours goes to the customiser first.
    // When the customiser reports back, the state is HUD_STATE_CHOSEN, this test fails and the
    // question below is asked.
    if (index != 0 && gHudShopState > HUD_STATE_CHOSEN)
    {
        // Keeps repeated accepts from queueing the request again before the next tick takes it up.
        if (!colourChoiceOpen)
        {
            FEngQueuePackageMessage(HUD_MESSAGE_CHOOSE_COLOURS, HUD_CUSTOMIZER_PACKAGE, 0);
            colourChoiceOpen = 1;
        }
        return;
    }
    // The notice that the style is already fitted is for styles without colours; an owned style
    // with colours can be fitted again with new ones.
    if (TheShopSession.ownedRide.GetPart(CARSLOT_CUSTOM_HUD) == style && index == 0)
        ShowShopNotice(PackageName, 0xDA15D7E5u, OVERLAY_MESSAGE_OK);
    else if (TheFEDatabase.IsFreeRoamMode() && index != 0 && !IsStock(style))
    {
        // Cash equal to the price is enough. With 5000 in cash and a price of 5000 the question is
        // asked; with 4999 the refusal is shown.
        if (gCustomizationLinks.GetCash() < GetPartUnlockValue(CARSLOT_CUSTOM_HUD, style))
            ShowShopNotice(PackageName, 0xD1AC60BEu, OVERLAY_MESSAGE_CANCEL);
        else
            ShowShopQuestion(PackageName, 0x44B7167Fu, OVERLAY_MESSAGE_BUY, OVERLAY_MESSAGE_CANCEL);
    }
    else
        ShowShopQuestion(PackageName, 0xF5AC2B2Au, OVERLAY_MESSAGE_FIT, OVERLAY_MESSAGE_CANCEL);
    DimForDialog();
}

void CustomHUD_Browser::FitStyle(bool buy)
{
    const CarPart *style = CurrentPart();
    ShopSession &session = TheShopSession;
    // Only the style itself goes through BuyPart; the colours are installed along with it.
    if (buy)
        TheCareerSaveData.BuyPart(CARSLOT_CUSTOM_HUD, style);
    session.Install(CARSLOT_CUSTOM_HUD, style);
    const struct
    {
        int Slot;
        const CarPart *Part;
    } colours[] = {{CARSLOT_HUD_BACKING_COLOUR, gHudColours.Backing.Part},
                   {CARSLOT_HUD_CHARACTER_COLOUR, gHudColours.Character.Part},
                   {CARSLOT_HUD_NEEDLE_COLOUR, gHudColours.Needle.Part}};
    // A colour without a part is skipped, which leaves that slot of the car as it was.
    for (const auto &colour : colours)
        if (colour.Part != nullptr)
            session.Install(colour.Slot, colour.Part);
    PlayPartSound(style);
    // Closing happens on the next tick, and installed decides which message the menu below
    // receives.
    closing = 1;
    installed = 1;
}

void CustomHUD_Browser::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // During the colour stages the customiser handles input, so the browser drops every message,
    // ticks included, and just keeps its help label up to date.
    if (gHudShopState > HUD_STATE_STYLE)
    {
        HelpLabel = kCustomizerHelp;
        return;
    }
    HelpLabel = kBrowserHelp;
    if (HandleBrowsing(message, FE_MESSAGE_PAD_ACCEPT))
        return;
    switch (message)
    {
    case FE_MESSAGE_PAD_ACCEPT:
    // The customiser's report takes the same path as an accept press; the changed state makes
    // OfferStyle go on to the question.
    case HUD_MESSAGE_COLOURS_CHOSEN:
        if (PartCount > 0)
            OfferStyle();
        break;
    case OVERLAY_MESSAGE_BUY:
    case OVERLAY_MESSAGE_FIT:
        FitStyle(message == OVERLAY_MESSAGE_BUY);
        break;
    case OVERLAY_MESSAGE_NOTICE_DONE:
        closing = 1;
        installed = 1;
        break;
    case OVERLAY_MESSAGE_CANCEL:
        UndimAll();
        // Higher states have already returned above, so this is HUD_STATE_CHOSEN: the question
        // followed a colour choice. Refusing it leads back to the last stage, the needle, and
        // returns control to the customiser.
        if (gHudShopState != HUD_STATE_STYLE)
        {
            FEngSetPackageControlMask(PackageName, 0);
            FEngSetPackageControlMask(HUD_CUSTOMIZER_PACKAGE, 255);
            gHudShopState = HUD_STATE_NEEDLE;
        }
        break;
    case OVERLAY_MESSAGE_OK:
        UndimAll();
        FEngSetPackageInputMasks(ICE_MENU_PACKAGE, 255);
        break;
    case OVERLAY_MESSAGE_CLOSE:
        // A second close during the exit script would pop the customiser's package twice.
        if (IsExitRunning())
            break;
        leaving = 1;
        FEngPopPackage(HUD_CUSTOMIZER_PACKAGE);
        PartList.InputOn = 0;
        PartList.SetVisible(false);
        FEngSetScriptHash(PackageName, OVERLAY_MAIN_GROUP, OVERLAY_EXIT_SCRIPT, true);
        break;
    case FE_MESSAGE_TICK:
        // Completes the request made by OfferStyle: the state moves to the first stage and only
        // the customiser keeps control. From the next message on, the browser ignores its input.
        if (colourChoiceOpen)
        {
            gHudShopState = HUD_STATE_BACKING;
            FEngSetPackageControlMask(ICE_MENU_PACKAGE, 0);
            FEngSetPackageControlMask(PackageName, 0);
            FEngSetPackageControlMask(HUD_CUSTOMIZER_PACKAGE, 255);
            colourChoiceOpen = 0;
        }
        if (!closing)
        {
            PartList.Update(TheFrameClock.TimeStep);
            break;
        }
        FEngQueuePackageMessage(installed ? OVERLAY_MESSAGE_CLOSED_FITTED : OVERLAY_MESSAGE_CLOSED, ICE_MENU_PACKAGE, 0);
        closing = 0;
        // Closing without fitting has already popped the customiser, while closing after a fit has
        // not, hence the check.
        if (FEngIsPackageActive(HUD_CUSTOMIZER_PACKAGE))
            FEngPopPackage(HUD_CUSTOMIZER_PACKAGE);
        FEngPopPackage(PackageName);
        FEngSetPackageControlMask(ICE_MENU_PACKAGE, 255);
        FEngQueuePackageMessage(FE_MESSAGE_ICON_STOP_DIM, ICE_MENU_PACKAGE, 0);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // The end of the exit script does not pop the package itself but leaves that to the next
        // tick. Leaving this way drops the previewed parts.
        closing = 1;
        TheShopSession.DiscardPreview();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The preview and the colour stages.

HUD_Customizer::HUD_Customizer(const FEScreenCreateData *data) : MenuScreen(data)
{
    // The marker and arrows must be looked up before HideColourPanel, which uses them.
    Marker = FEngFindObjectByName(PackageName, "H2_Paint_HighLight");
    LeftArrow = FEngFindObject(PackageName, kLeftArrow);
    RightArrow = FEngFindObject(PackageName, kRightArrow);
    HideColourPanel();
    FEngSetScriptByName(PackageName, kGroup, "Hide", true);
    FEngHideByName(PackageName, "Redline");
    for (HudColourStage &stage : Stages)
    {
        stage.Count = 0;
        // Current counts from 0, with -1 for none, while Selected counts from 1. Selected survives
        // a rebuild of the stage, so returning to a stage finds the earlier swatch again.
        stage.Current = -1;
        stage.Selected = 1;
    }
    PendingLoads++;
    // Set before the load starts, so that a completion arriving before LoadResourceFile returns is
    // still accepted.
    sLoadingCustomizer = this;
    TextureLoad = LoadResourceFile(HUD_TEXTURE_FILE, HUD_TEXTURE_CATEGORY, 0, OnTexturesLoaded, this);
    if (TextureLoad == nullptr)
    {
        // A load that could not start leaves nothing pending; loaded stays unset and the tick
        // draws no preview.
        PendingLoads = 0;
        sLoadingCustomizer = nullptr;
    }
}

HUD_Customizer::~HUD_Customizer()
{
    // After this a late completion no longer matches and is dropped.
    if (sLoadingCustomizer == this)
        sLoadingCustomizer = nullptr;
    if (loaded && TextureLoad != nullptr)
        UnloadResourceFile(TextureLoad);
}

void HUD_Customizer::OnTexturesLoaded(void *argument)
{
    HUD_Customizer *screen = static_cast<HUD_Customizer *>(argument);
    // The pointer is compared before it is used, because the screen it names may already be
    // destroyed.
    if (screen == nullptr || screen != sLoadingCustomizer)
        return;
    if (--screen->PendingLoads <= 0)
    {
        screen->PendingLoads = 0;
        screen->loaded = 1;
        sLoadingCustomizer = nullptr;
    }
}

void HUD_Customizer::ShowStylePreview(int style)
{
    FEngShowByName(PackageName, kGroup);
    for (const auto &texture : kStyleTextures)
        FEngSetImageTexture(PackageName, texture.Object, TextureOf(texture.Format, style));
    const RideInfo *shown = GetGarageDisplayRide(0);
    // The dial depends on the car on display; without one, the owned car's engine figures are
    // used.
    RideInfo ride = shown != nullptr ? *shown : TheShopSession.ownedRide;
    const TuningRecord &tuning = ride.GetPerformance().GetTuning(true);
    const HudDialFace face = ChooseHudDialFace(tuning.Engine.MaxRpm, tuning.Engine.RedlineRpm);
    // The face name is a format that takes the style number, whereas the marker's name is already
    // complete.
    FEngSetImageTexture(PackageName, "3rdPersonTachRPMNumbers", TextureOf(face.FaceFormat, style));
    FEngSetImageTexture(PackageName, "Redline", bStringHash(face.Marker));
    FEngSetStringLabelByName(PackageName, "3rdPersonSpeedUnits", UseMetricUnits() ? kUnitsMetric : kUnitsImperial);
    // Stops the tick from drawing the same style again.
    ShownStyle = style;
}

void HUD_Customizer::UpdateStageTitle()
{
    switch (gHudShopState)
    {
    case HUD_STATE_STYLE:
    // Both states share a title because the panel can open before the browser's tick has moved the
    // state on to backing.
    case HUD_STATE_BACKING:
        FEngSetStringLabel(PackageName, kStageTitle, 0x3A9CCF4Eu);
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        break;
    case HUD_STATE_CHARACTER:
        FEngSetStringLabel(PackageName, kStageTitle, 0xDED7CA79u);
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
        break;
    case HUD_STATE_NEEDLE:
        FEngSetStringLabel(PackageName, kStageTitle, 0x6A0B254Cu);
        gFEScreenLinks.ShowNavigationButtons(PackageName, 0x409);
        break;
    default:
        break;
    }
}

// Swatches are numbered from 1 in the package, so entry 0 of a stage belongs to PAINT_SWATCH_1.
static FEObject *FindSwatch(const char *package, int number)
{
    char name[32];
    std::snprintf(name, sizeof(name), "PAINT_SWATCH_%d", number);
    return FEngFindObject(package, FEHashUpper(name));
}

void HUD_Customizer::MoveMarker(int stage)
{
    // A stage without a current entry has no swatch to mark, and -1 must not reach the Entries
    // index below.
    if (stage < 0 || stage > 2 || Stages[stage].Current < 0 || Marker == nullptr)
        return;
    const FEObject *swatch = Stages[stage].Entries[Stages[stage].Current].Swatch;
    if (swatch == nullptr)
        return;
    float x = 0.0f, y = 0.0f;
    FEngGetObjectCenter(swatch, &x, &y);
    FEngSetObjectCenter(Marker, x + MarkerOffsetX, y + MarkerOffsetY);
}

// Rebuilds one stage from the unlocked colours and restores its earlier selection. Stages are 0
// for backing, 1 for character and 2 for needle, and other numbers are ignored.
void HUD_Customizer::ShowColourStage(int stageIndex)
{
    if (stageIndex < 0 || stageIndex > 2)
        return;
    HudColourStage &stage = Stages[stageIndex];
    stage.Count = 0;
    stage.Current = -1;
    SwatchIndex = 1;
    // Character and needle offer the same palette; FitStyle is where their parts go to separate
    // slots.
    const int slot = stageIndex == 0 ? CARSLOT_HUD_BACKING_COLOUR : CARSLOT_HUD_CHARACTER_COLOUR;
    bPList palette;
    // An empty palette leaves Count at 0, which also makes MoveSwatch do nothing.
    if (TheShopSession.CollectParts(slot, &palette, 0) == 0)
    {
        palette.Clear();
        return;
    }
    for (bPNode *node = palette.GetHead(); node != palette.EndOfList() && stage.Count < HUD_SWATCHES;
         node = node->GetNext())
    {
        const CarPart *part = (const CarPart *)node->Object;
        // Locked colours take no swatch number, so the ones shown stay without gaps.
        if (!IsHudColourUnlocked(part))
            continue;
        FEObject *swatch = FindSwatch(PackageName, stage.Count + 1);
        FEngShowObject(swatch);
        FEngSetObjectColor(swatch, GetPartColour(part));
        stage.Entries[stage.Count] = {part, slot, swatch};
        stage.Count++;
        // Count has just been raised and so equals this entry's number counted from 1. With
        // Selected at 3, the third entry sets Current to 2.
        if (stage.Count == stage.Selected)
            stage.Current = stage.Count - 1;
    }
    palette.Clear();
    // Hides swatches left over from a stage with more colours: with five unlocked, hiding starts
    // at number 6.
    for (int number = stage.Count + 1; number <= HUD_SWATCHES; number++)
        FEngHideObject(FindSwatch(PackageName, number));
    if (stage.Count == 0)
        return;
    // Reached when fewer colours are unlocked than the earlier selection needs; the first one is
    // taken.
    if (stage.Current < 0)
        stage.Current = 0;
    SwatchIndex = stage.Current + 1;
    FEngSetObjectScript(FindSwatch(PackageName, SwatchIndex), "Highlight", true);
    MoveMarker(stageIndex);
}

void HUD_Customizer::MoveSwatch(int direction)
{
    // Besides ignoring input outside the colour stages, this keeps the index into Stages between 0
    // and 2.
    if (gHudShopState < HUD_STATE_BACKING || gHudShopState > HUD_STATE_NEEDLE)
        return;
    HudColourStage &stage = Stages[gHudShopState - HUD_STATE_BACKING];
    if (stage.Count == 0)
        return;
    // The old swatch has to lose its highlight before SwatchIndex changes, since the index is what
    // finds it.
    FEngSetObjectScript(FindSwatch(PackageName, SwatchIndex), "UnHighlight", true);
    SwatchIndex += direction;
    // The selection stops at both ends: with five swatches, a step right from 5 stays at 5, though
    // the arrow still blinks.
    SwatchIndex = SwatchIndex < 1 ? 1 : SwatchIndex > stage.Count ? stage.Count : SwatchIndex;
    FEngSetObjectScript(direction < 0 ? LeftArrow : RightArrow, "Blink", true);
    FEngSetObjectScript(FindSwatch(PackageName, SwatchIndex), "Highlight", true);
    stage.Current = SwatchIndex - 1;
    stage.Selected = SwatchIndex;
    MoveMarker(gHudShopState - HUD_STATE_BACKING);
    // The colour is applied with the store flag set, unlike the back button's calls, which pass
    // false.
    ApplyColour(gHudShopState, GetPartColour(stage.Entries[stage.Current].Part), true);
}

void HUD_Customizer::ApplyColour(int state, uint32_t argb, bool store)
{
    if (state < HUD_STATE_BACKING || state > HUD_STATE_NEEDLE)
        return;
    const HudColourStage &stage = Stages[state - HUD_STATE_BACKING];
    HudScreen screen = {PackageName, nullptr, {nullptr, nullptr}};
    HudColourChoice choice;
    choice.Which = state;
    choice.Red = (argb >> 16) & 0xFF;
    choice.Green = (argb >> 8) & 0xFF;
    choice.Blue = argb & 0xFF;
    // Without a current entry the colour goes out with no part attached.
    choice.Part = stage.Current >= 0 ? stage.Entries[stage.Current].Part : nullptr;
    choice.Apply = store ? 1 : 0;
    PreviewHudColour(&screen, choice);
}

uint32_t HUD_Customizer::StoredColour(int state) const
{
    switch (state)
    {
    case HUD_STATE_BACKING:
        return Argb(gHudColours.Backing);
    case HUD_STATE_CHARACTER:
        return Argb(gHudColours.Character);
    default:
        return Argb(gHudColours.Needle);
    }
}

void HUD_Customizer::ShowColourPanel()
{
    FEngShowObject(Marker);
    FEngSetScript(PackageName, kColourPanel, "Show", true);
    FEngShowObject(LeftArrow);
    FEngShowObject(RightArrow);
}

void HUD_Customizer::HideColourPanel()
{
    FEngHideObject(Marker);
    FEngSetScript(PackageName, kColourPanel, "Hide", true);
    FEngHideObject(LeftArrow);
    FEngHideObject(RightArrow);
}

void HUD_Customizer::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_ACCEPT:
        switch (gHudShopState)
        {
        case HUD_STATE_STYLE:
            FEngQueuePackageMessage(FE_MESSAGE_PAD_ACCEPT, HUD_BROWSER_PACKAGE, 0);
            break;
        case HUD_STATE_BACKING:
        case HUD_STATE_CHARACTER:
            // Moves from backing to character or from character to needle, then fills the swatches
            // for the new stage.
            gHudShopState++;
            ShowColourStage(gHudShopState - HUD_STATE_BACKING);
            break;
        case HUD_STATE_NEEDLE:
            gHudShopState = HUD_STATE_CHOSEN;
            break;
        default:
            break;
        }
        UpdateStageTitle();
        // Only leaving the needle stage hands over; the other cases end here.
        if (gHudShopState != HUD_STATE_CHOSEN)
            break;
        HideColourPanel();
        FEngSetPackageControlMask(ICE_MENU_PACKAGE, 0);
        // Control goes to the browser before it is told that the colours are chosen, as it is the
        // one to ask the question.
        FEngSetPackageControlMask(HUD_BROWSER_PACKAGE, 255);
        FEngSetPackageControlMask(PackageName, 0);
        colourPanelActive = 0;
        FEngQueuePackageMessage(HUD_MESSAGE_COLOURS_CHOSEN, HUD_BROWSER_PACKAGE, 0);
        break;
    case FE_MESSAGE_PAD_BACK:
        switch (gHudShopState)
        {
        case HUD_STATE_STYLE:
            FEngQueuePackageMessage(FE_MESSAGE_PAD_BACK, ICE_MENU_PACKAGE, 0);
            break;
        case HUD_STATE_BACKING:
            // Back from the first stage returns to the style list, so all three packages get
            // control again.
            for (const char *package : {ICE_MENU_PACKAGE, HUD_BROWSER_PACKAGE, (const char *)PackageName})
                FEngSetPackageControlMask(package, 255);
            HideColourPanel();
            ApplyColour(HUD_STATE_BACKING, StoredColour(HUD_STATE_BACKING), false);
            gHudShopState = HUD_STATE_STYLE;
            colourPanelActive = 0;
            break;
        case HUD_STATE_CHARACTER:
        case HUD_STATE_NEEDLE:
            // The stored colour is applied before the state steps back, because the state says
            // which part of the HUD it belongs to.
            ApplyColour(gHudShopState, StoredColour(gHudShopState), false);
            gHudShopState--;
            ShowColourStage(gHudShopState - HUD_STATE_BACKING);
            break;
        default:
            break;
        }
        UpdateStageTitle();
        break;
    case FE_MESSAGE_PAD_LEFT:
        MoveSwatch(-1);
        break;
    case FE_MESSAGE_PAD_RIGHT:
        MoveSwatch(1);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        if (LeftArrow != nullptr && FEngIsMouseClickOver(LeftArrow))
            MoveSwatch(-1);
        else if (RightArrow != nullptr && FEngIsMouseClickOver(RightArrow))
            MoveSwatch(1);
        break;
    case HUD_MESSAGE_CHOOSE_COLOURS:
        ShowColourPanel();
        UpdateStageTitle();
        // Stage 0 is passed outright, since the state may still be the style list at this point.
        ShowColourStage(0);
        colourPanelActive = 1;
        break;
    case HUD_MESSAGE_SHOW_PANEL:
        if (gHudShopState == HUD_STATE_NEEDLE)
            ShowColourPanel();
        break;
    case FE_MESSAGE_TICK:
        // The preview waits until the textures are loaded and is then redrawn whenever the browser
        // has picked another style.
        if (loaded && (int)gHudColours.HudIndex != ShownStyle)
        {
            ShowStylePreview((int)gHudColours.HudIndex);
            FEngSetScriptByName(PackageName, kGroup, "Show", true);
        }
        break;
    default:
        break;
    }
}
