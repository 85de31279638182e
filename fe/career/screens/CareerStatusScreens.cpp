/*
 * Runs the career status display: a frame screen with tabs and arrows, and one of three page
 * packages pushed as its child. CreateCareerStatusScreen fills gCareerStatusSnapshot before the
 * frame exists, and the pages take their figures from it. The frame turns left, right and arrow
 * clicks into SwitchPage, which moves the tab and swaps the page package together. Closing takes
 * two steps: a button sets CloseRequested, and the next tick message pops the package. The
 * statistics page builds its rows once and scrolls a window over them.
 */
#include "fe/career/screens/CareerStatusScreens.h"

#include "base/MemoryPool.h"
#include "base/core/SysTrace.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CareerShowroom.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

const char *const kCareerStatusPages[CAREER_STATUS_PAGES] = {CAREER_STATUS_CAREER_PAGE, CAREER_STATUS_REGION_PAGE,
                                                             CAREER_STATUS_DVD_PAGE};
// Filled once each time the frame is created; switching pages does not refresh it.
CareerStatistics gCareerStatusSnapshot;
// Static, so it outlives the screen. The tick handler clears it before popping the package; left
// set, it would close the next status screen on its first tick.
uint8_t CareerStatusScreen::CloseRequested = 0;
FESlider CareerStatisticScreen::Sliders[CAREER_STATUS_VISIBLE_ROWS];

namespace
{

// Several ids are the first of a run to which the code adds a row, cell or icon index: ROW_LABEL +
// 2 is the label of the third visible row.
enum : uint32_t
{
    TAB_TEXT = CAREER_STATUS_TAB_TEXT,
    TAB_CAREER = 0xA3532050u,
    TAB_STAGE_ZERO = 0xD56AFE23u,
    TAB_STAGE_FORMAT = 0x94D3715Bu,
    TAB_STAGE_NAMES = 0xC08AF0B2u,
    TAB_SHOWCASE = 0x74E499B0u,
    ROW_LABEL = 0x566BF789u,
    ROW_VALUE = 0xA148528Au,
    ROW_HIGHLIGHT = 0x28887216u,
    HEADER_COLOUR = 0xFFCAF48Au,
    REGION_TEXT_1 = 0x4D2F5C61u,
    REGION_TEXT_2 = 0x4D2F5C62u,
    REGION_TEXT_3 = 0x4D2F5C63u,
    REGION_STAGE_ZERO_1 = 0x2EEEAA14u,
    REGION_STAGE_ZERO_2 = 0xFD123B59u,
    REGION_RATIO = 0x317AD6F2u,
    REGION_REGULAR = 0x317AD6F3u,
    REGION_SPONSOR = 0x317AD6F4u,
    REGION_ZEZ = 0x317AD6F5u,
    REGION_SHOWCASE = 0x317AD6F6u,
    REGION_ICON = 0x949F4949u,
    DVD_NUMBER = 0x2734FB0Eu,
    DVD_RATING = 0xB62767F2u,
    DVD_IMAGE = 0x449A7D70u,
    DVD_NUMBER_LABEL = 0x35CCC129u,
    DVD_RATING_LABEL = 0x030353CDu,
    DVD_DONE_TEXTURE = 0x62BC0DFCu,
    DVD_OPEN_TEXTURE = 0xB90F50BBu,
    STATUS_OPEN_SOUND = 15,
    PAGE_CHILD_FLAGS = 4,
};

// The region page's single slider has part names without a suffix. They are listed here so that
// the parts can be hidden by name while no slider is bound.
const char *const kRegionSliderParts[5] = {"Slider_handle", "Slider_end", "Slider_base", "Slider_beg", "Slider_slider"};

// A slider bound to "<base><suffix>" objects of a package: backing, start and end caps, handle and
// fill, from 0.0 to 1.0, hidden.
void BindSlider(FESlider &slider, const char *package, const char *suffix)
{
    static char names[5][32];
    const char *const parts[5] = {"Slider_base", "Slider_beg", "Slider_end", "Slider_handle", "Slider_slider"};
    // The suffix "_3" gives "Slider_base_3" and so on; an empty suffix gives the plain names.
    for (int i = 0; i < 5; i++)
        FEngSPrintf(names[i], sizeof(names[i]), "%s%s", parts[i], suffix);
    FESliderDesc desc;
    desc.Package = package;
    desc.Backing = names[0];
    desc.Sixth = names[1];
    desc.EndCap = names[2];
    desc.Handle = names[3];
    desc.Fill = names[4];
    desc.Minimum = 0.0f;
    desc.Maximum = 1.0f;
    desc.Step = 0.0f;
    desc.Margin = 46.0f;
    slider.Bind(desc, false);
}

// A language text used as a format with the arguments given.
template <typename... A> void PrintLabel(const char *package, uint32_t object, uint32_t label, A... args)
{
    char text[128];
    // The closing empty argument keeps the array from having no elements when there are no
    // arguments; sizeof...(A) counts only the real ones.
    const FEFormatArg list[] = {FEFormatArg(args)..., FEFormatArg()};
    const char *format = GetLanguageString(label);
    FEFormatArgs(text, sizeof(text), format != nullptr ? format : "", list, (int)sizeof...(A));
    // Printed through "%s" because the text is already formatted; a percent sign in it must not be
    // read as a format again.
    FEngPrintf(package, object, "%s", text);
}

void SetColour(FEObject *object, uint32_t argb)
{
    if (object != nullptr)
        FEngSetObjectColorRGBA(object, FEColor::FromARGB(argb));
}

void SetAlpha(FEObject *object, int alpha)
{
    if (object == nullptr)
        return;
    FEColor colour;
    // The present colour is read back first, so that only the alpha changes and red, green and
    // blue are kept.
    FEngGetObjectColor(&colour, object);
    colour.a = alpha;
    FEngSetObjectColorRGBA(object, colour);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The frame.

CareerStatusScreen::CareerStatusScreen(const FEScreenCreateData *data)
    : MenuScreen(data), Tabs(PackageName, "Scroll_Area", "ScrollBar", false, false, false, false),
      CreationFrame(TheFrameClock.RealFrameCounter)
{
    PushHelpBar();
    if (gFEScreenLinks.ShowNavigationButtons != nullptr)
        gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask);
    // The frame and its first page get the same mask, so the first player's pad drives both.
    const uint32_t mask = CareerFirstPlayerPortMask();
    FEngSetPackageControlMask(PackageName, mask);
    LeftArrow = FEngFindObject(PackageName, CAREER_STATUS_LEFT_ARROW);
    RightArrow = FEngFindObject(PackageName, CAREER_STATUS_RIGHT_ARROW);
    TabText = FEngFindString(PackageName, TAB_TEXT);
    // The text's original width scale is kept because FitTabText starts from it each time.
    if (const float *size = TabText != nullptr ? TabText->PropFloats(FE_PROP_SIZE, 3) : nullptr)
        TabTextWidthScale = size[0];
    FEngPushPackageEx(PAGE_CHILD_FLAGS, kCareerStatusPages[0], PackageName, mask, nullptr);

    FEHighlightGroup *row = new ("FEHighlightGroup") FEHighlightGroup();
    if (row != nullptr)
    {
        row->AddMember(FEngFindString(PackageName, TAB_TEXT));
        Tabs.AddItem(row);
    }
    char text[FE_SCROLLER_TEXT];
    CopyLanguageString(text, sizeof(text), TAB_CAREER);
    // Entries must be added in the order of kCareerStatusPages, since SwitchPage moves the tab and
    // the page index by one together.
    Tabs.AddEntry(text, 0, 0);
    const int stage = TheCareerSaveData.CurrentStage;
    // From CAREER_STATUS_FIRST_ONE_TAB_STAGE on, the career tab is the only one, so there is no
    // other page to switch to.
    if (stage < CAREER_STATUS_FIRST_ONE_TAB_STAGE)
    {
        if (stage == 0)
            CopyLanguageString(text, sizeof(text), TAB_STAGE_ZERO);
        else
        {
            // The stage's name is found by adding the stage number to a base id. A missing name
            // becomes an empty text, so the format still gets both of its arguments.
            const char *name = GetLanguageString(TAB_STAGE_NAMES + (uint32_t)stage);
            const FEFormatArg args[] = {FEFormatArg(stage), FEFormatArg(name != nullptr ? name : ""), FEFormatArg()};
            const char *format = GetLanguageString(TAB_STAGE_FORMAT);
            FEFormatArgs(text, sizeof(text), format != nullptr ? format : "", args, 2);
        }
        Tabs.AddEntry(text, 0, 1);
        CopyLanguageString(text, sizeof(text), TAB_SHOWCASE);
        Tabs.AddEntry(text, 0, 2);
    }
    // Refresh comes first, because FitTabText measures the text that it puts on the tab.
    Tabs.Refresh(true);
    FitTabText();
    UpdateArrows();
}

CareerStatusScreen::~CareerStatusScreen()
{
    // Balances the PushHelpBar of the constructor.
    PopHelpBar();
    const char *page = kCareerStatusPages[CurrentPage < CAREER_STATUS_PAGES ? CurrentPage : 0];
    // The frame pushed the page, so it also takes down the one now showing, unless that has
    // already gone.
    if (FEngIsPackageActive(page))
        FEngPopPackage(page);
}

// True during the frame in which the screen was made. Accept and back are ignored then, so a press
// left over from opening the screen cannot close it at once.
bool CareerStatusScreen::InCreationFrame() const
{
    return TheFrameClock.RealFrameCounter == CreationFrame;
}

void CareerStatusScreen::UpdateArrows()
{
    const int index = Tabs.EntryIndex(Tabs.CurrentEntry);
    // A negative index is treated like the first tab and shows no left arrow.
    if (index <= 0)
        FEngHide(PackageName, CAREER_STATUS_LEFT_ARROW);
    else
        FEngShow(PackageName, CAREER_STATUS_LEFT_ARROW);
    if (Tabs.IsCurrentLast())
        FEngHide(PackageName, CAREER_STATUS_RIGHT_ARROW);
    else
        FEngShow(PackageName, CAREER_STATUS_RIGHT_ARROW);
}

bool CareerStatusScreen::SwitchPage(int direction)
{
    const bool atEnd = direction > 0 ? Tabs.IsCurrentLast() : Tabs.EntryIndex(Tabs.CurrentEntry) <= 0;
    if (atEnd || Tabs.CurrentEntry == nullptr)
        return false;
    // The tab selection and CurrentPage are separate positions that must stay equal, so both are
    // checked before either one moves.
    const int next = (int)CurrentPage + (direction > 0 ? 1 : -1);
    if (next < 0 || next >= CAREER_STATUS_PAGES)
        return false;
    if (direction > 0)
        Tabs.SelectNext();
    else
        Tabs.SelectPrev();
    FEngPlaySoundEvent(direction > 0 ? FE_SOUND_RIGHT : FE_SOUND_LEFT, FE_SOUND_SCROLLBAR);
    // Taken before CurrentPage changes, because the switch needs the names of both packages.
    const char *old = kCareerStatusPages[CurrentPage];
    CurrentPage = (uint8_t)next;
    FEngSwitchPackage(old, kCareerStatusPages[CurrentPage], nullptr);
    Tabs.Refresh(true);
    FitTabText();
    UpdateArrows();
    return true;
}

// Narrows the tab text until it clears both arrows. The text is measured at its original scale,
// each arrow gives the factor needed on its side, and the smaller factor is applied.
void CareerStatusScreen::FitTabText()
{
    if (TabText == nullptr)
        return;
    // Back to the original scale before measuring; otherwise a text narrowed for a long name would
    // be measured narrow and the next name would be fitted from a wrong width.
    FEngSetObjectScaleX(TabText, TabTextWidthScale);
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    if (!FEngGetStringRect(TabText, &left, &top, &width, &height) || width <= 0.0f)
        return;
    // The point the text is anchored at stays where it is as the text narrows.
    const uint32_t j = TabText->Justification;
    // Bit 0 puts the anchor in the middle, bit 1 at the right edge, neither at the left: with left
    // 100 and width 80 it is 140, 180 or 100.
    const float anchor = (j & 1) ? left + width * 0.5f : (j & 2) ? left + width : left;
    const float right = left + width;
    float scale = 1.0f;
    float l, t, r, b;
    // Scaling shortens the distance from the anchor to the edge. With the anchor at 140, the right
    // edge at 180 and the arrow less its margin at 170, the factor is 30 / 40 = 0.75. A text
    // anchored at its right edge is left out, since narrowing does not move that edge and the
    // divisor would be 0.
    if (RightArrow != nullptr && FEngGetObjectRect(RightArrow, &l, &t, &r, &b) && right > l - CAREER_STATUS_TAB_ARROW_MARGIN &&
        right > anchor)
        scale = std::min(scale, (l - CAREER_STATUS_TAB_ARROW_MARGIN - anchor) / (right - anchor));
    // The mirror case for the left edge; std::min keeps the stricter of the two sides.
    if (LeftArrow != nullptr && FEngGetObjectRect(LeftArrow, &l, &t, &r, &b) && left < r + CAREER_STATUS_TAB_ARROW_MARGIN &&
        left < anchor)
        scale = std::min(scale, (anchor - r - CAREER_STATUS_TAB_ARROW_MARGIN) / (anchor - left));
    // When an arrow's margin reaches past the anchor, the factor is zero or negative. The floor of
    // 0.05 keeps the scale from vanishing or changing sign.
    if (scale < 1.0f)
        FEngSetObjectScaleX(TabText, TabTextWidthScale * std::max(scale, 0.05f));
}

void CareerStatusScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT:
        if (!InCreationFrame())
        {
            FEngPlaySoundEvent(FE_SOUND_SELECT, SoundScheme);
            // Only noted here; the tick message does the closing, so the package is not popped
            // while the button is being handled.
            CloseRequested = 1;
        }
        break;
    case FE_MESSAGE_PAD_BACK:
        if (!InCreationFrame())
        {
            FEngPlaySoundEvent(FE_SOUND_BACK, SoundScheme);
            CloseRequested = 1;
        }
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        FEPlaySoundId(STATUS_OPEN_SOUND);
        break;
    case FE_MESSAGE_PAD_LEFT:
        SwitchPage(-1);
        break;
    case FE_MESSAGE_PAD_RIGHT:
        SwitchPage(1);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        if (FEngIsMouseClickOver(LeftArrow))
            SwitchPage(-1);
        else if (FEngIsMouseClickOver(RightArrow))
            SwitchPage(1);
        break;
    case FE_MESSAGE_TICK:
        // The tabs and arrows change only when a page is switched.
        if (CloseRequested)
        {
            CloseRequested = 0;
            // Without a coordinator there is no exit to queue, but the package is popped all the
            // same.
            if (TheRaceCoordinator != nullptr)
                TheRaceCoordinator->QueueScreenExit(1);
            FEngPopPackage(PackageName); // the screen goes with its package: nothing after this
            return;
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The statistics page.

CareerStatisticScreen::CareerStatisticScreen(const FEScreenCreateData *data)
    : MenuScreen(data), CreationFrame(TheFrameClock.RealFrameCounter)
{
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    for (int k = 0; k < CAREER_STATUS_VISIBLE_ROWS; k++)
    {
        char suffix[8];
        // The slider objects are numbered from 1 and the array from 0, so Sliders[0] is bound to
        // the "_1" objects.
        FEngSPrintf(suffix, sizeof(suffix), "_%d", k + 1);
        BindSlider(Sliders[k], PackageName, suffix);
        Sliders[k].Show(false);
    }
    // Must come before RefreshRows and UpdateArrows, which both work from RowCount.
    RowCount = BuildCareerStatisticRows(gCareerStatusSnapshot, Rows, CAREER_STATISTIC_MAX_ROWS);
    DownArrow = FEngFindImage(PackageName, CAREER_STATUS_DOWN_ARROW);
    UpArrow = FEngFindImage(PackageName, CAREER_STATUS_UP_ARROW);
    RefreshRows();
    UpdateArrows();
}

CareerStatisticScreen::~CareerStatisticScreen()
{
    // The sliders are static and outlive the page, so they are reset to unbound ones here.
    for (FESlider &slider : Sliders)
        slider = FESlider();
}

// What a shown row reads (its label and the value object's text), for runs checked from outside.
static void TraceRow(int index, const CareerStatisticRow &row, const FEObject *value)
{
    char text[CAREER_STATISTIC_TEXT] = "";
    // Copies at most 63 characters, leaving room for the closing zero, and writes '?' for those
    // outside ASCII. A null object or text is traced as an empty string.
    for (int i = 0; value != nullptr && value->WideText != nullptr && value->WideText[i] != 0 && i + 1 < (int)sizeof(text); i++)
        text[i] = value->WideText[i] < 0x80 ? (char)value->WideText[i] : '?', text[i + 1] = 0;
    SysTracePrint(SYS_TRACE_CAREER, "CAREER: status row %d \"%s\" \"%s\"\n", index, row.Label, text);
}

// Redraws the whole window. The objects of each line are hidden first and shown again only when a
// row falls on that line, so lines past the end of the list stay blank.
void CareerStatisticScreen::RefreshRows()
{
    int slider = 0;
    for (int k = 0; k < CAREER_STATUS_VISIBLE_ROWS; k++, slider++)
    {
        FEObject *label = FEngFindString(PackageName, ROW_LABEL + (uint32_t)k);
        FEObject *value = FEngFindString(PackageName, ROW_VALUE + (uint32_t)k);
        FEObject *highlight = FEngFindObject(PackageName, ROW_HIGHLIGHT + (uint32_t)k);
        for (uint32_t object : {ROW_LABEL, ROW_VALUE, ROW_HIGHLIGHT})
            FEngHide(PackageName, object + (uint32_t)k);
        Sliders[slider].Show(false);
        // With ScrollOffset 5, the third line (k = 2) shows Rows[7].
        const int index = ScrollOffset + k;
        if (index >= RowCount)
            continue;
        const CareerStatisticRow &row = Rows[index];
        for (uint32_t object : {ROW_LABEL, ROW_VALUE, ROW_HIGHLIGHT})
            FEngShow(PackageName, object + (uint32_t)k);
        FEngPrintfObject(label, "%s", row.Label);
        if (row.Flags & CAREER_STATISTIC_ROW_RATIO)
        {
            Sliders[slider].SetValue(row.Ratio);
            Sliders[slider].Show(true);
            Sliders[slider].Update();
            // The page makes its own text for a ratio, 0.75 as "75 %", and does not use the row's
            // Value.
            FEngPrintfObject(value, "%$d %%", (int)(row.Ratio * 100.0f));
        }
        else
            FEngPrintfObject(value, "%s", row.Value);
        // Traced after printing, so that the text read back is the one just set.
        TraceRow(index, row, value);
        // Colour and alpha are set for both kinds of row, because scrolling puts headers and data
        // rows on the same objects in turn.
        const bool header = (row.Flags & CAREER_STATISTIC_ROW_HEADER) != 0;
        SetColour(label, header ? HEADER_COLOUR : 0xFFFFFFFFu);
        SetAlpha(highlight, header ? 0xDC : 0x7D);
    }
}

void CareerStatisticScreen::UpdateArrows()
{
    // For a list shorter than the window this is negative, so offset 0 already counts as the end
    // and both arrows are hidden.
    const int last = RowCount - CAREER_STATUS_VISIBLE_ROWS;
    if (ScrollOffset >= last)
        FEngHide(PackageName, CAREER_STATUS_DOWN_ARROW);
    else
    {
        FEngShow(PackageName, CAREER_STATUS_DOWN_ARROW);
        FEngSetScript(PackageName, CAREER_STATUS_DOWN_ARROW, "Static", false);
    }
    if (ScrollOffset > 0)
    {
        FEngShow(PackageName, CAREER_STATUS_UP_ARROW);
        FEngSetScript(PackageName, CAREER_STATUS_UP_ARROW, "Static", false);
    }
    else
        FEngHide(PackageName, CAREER_STATUS_UP_ARROW);
}

// A list shorter than the window does not scroll at all.
bool CareerStatisticScreen::Scroll(int direction)
{
    if (direction > 0)
    {
        // Together with the check for 0 below, this keeps the window inside the list. A refused
        // step plays no sound and redraws nothing.
        if (ScrollOffset >= RowCount - CAREER_STATUS_VISIBLE_ROWS)
            return false;
        FEngPlaySoundEvent(FE_SOUND_DOWN, FE_SOUND_SCROLLBAR);
        ScrollOffset++;
    }
    else
    {
        if (ScrollOffset <= 0)
            return false;
        FEngPlaySoundEvent(FE_SOUND_UP, FE_SOUND_SCROLLBAR);
        ScrollOffset--;
    }
    RefreshRows();
    UpdateArrows();
    return true;
}

void CareerStatisticScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    // Pad presses are dropped in the frame that made the page; mouse clicks are not held back.
    const bool creationFrame = TheFrameClock.RealFrameCounter == CreationFrame;
    if (message == FE_MESSAGE_PAD_UP && !creationFrame)
        Scroll(-1);
    else if (message == FE_MESSAGE_PAD_DOWN && !creationFrame)
        Scroll(1);
    else if (message == FE_MESSAGE_MOUSE_NEWS)
    {
        if (FEngIsMouseClickOver(UpArrow))
            Scroll(-1);
        else if (FEngIsMouseClickOver(DownArrow))
            Scroll(1);
    }
}

// ---------------------------------------------------------------------------------------------
// The region page.

CareerRegionScreen::CareerRegionScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    const CareerStatistics &s = gCareerStatusSnapshot;
    // In stage 0 two texts take other labels, and the ratio and win count are hidden. The slider
    // is not bound in this case, so its parts are hidden by name.
    if (TheCareerSaveData.CurrentStage == 0)
    {
        FEngSetStringLabel(PackageName, REGION_TEXT_1, REGION_STAGE_ZERO_1);
        FEngSetStringLabel(PackageName, REGION_TEXT_2, REGION_STAGE_ZERO_2);
        FEngHide(PackageName, REGION_RATIO);
        FEngHide(PackageName, REGION_REGULAR);
        for (const char *part : kRegionSliderParts)
            FEngHideByName(PackageName, part);
    }
    else
    {
        BindSlider(Slider, PackageName, "");
        Slider.SetValue(s.stageRatio);
        Slider.Show(true);
        Slider.Update();
        FEngPrintf(PackageName, REGION_RATIO, "%$.2f %%", s.stageRatio * 100.0f);
        FEngPrintf(PackageName, REGION_REGULAR, "%$d/%$d", s.stageRegularWins, s.stageRegularTotal);
        // These three figures wait until stage 1 is complete; until then the block below hides
        // their objects.
        if (TheCareerSaveData.GetStageCompleteFlag(1))
        {
            FEngPrintf(PackageName, REGION_SPONSOR, "%$d/%$d", s.stageSponsorWins, s.stageSponsorTotal);
            FEngPrintf(PackageName, REGION_ZEZ, "%$d/%$d", s.stageZezWins, s.stageZezTotal);
            FEngPrintf(PackageName, REGION_SHOWCASE, "%$d/%$d", s.stageShowcaseItemsDone, s.stageShowcaseItems);
        }
    }
    // The ids are consecutive: REGION_SPONSOR + 0, 1 and 2 are the sponsor, ZEZ and showcase
    // figures, so those three constants must stay in sequence.
    if (!TheCareerSaveData.GetStageCompleteFlag(1))
    {
        for (uint32_t i = 0; i < 3; i++)
        {
            FEngHide(PackageName, REGION_ICON + i);
            FEngHide(PackageName, REGION_TEXT_3 + i);
            FEngHide(PackageName, REGION_SPONSOR + i);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The showcase page.

CareerDVDScreen::CareerDVDScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    const int stage = TheCareerSaveData.CurrentStage;
    // A stage outside the table gives null, which counts as no items below; the cell loop then
    // does not run and the pointer is not read.
    const CareerStageShowcase *showcase =
        stage >= 0 && stage < CAREER_STAGES ? &gCareerStatusSnapshot.stageShowcase[stage] : nullptr;
    int n = showcase != nullptr ? showcase->ShowcaseItems : 0;
    // The page has four cells: later items are neither shown nor read.
    CellsShown = n < 0 ? 0 : n > CAREER_STATISTICS_SHOWCASE_CELLS ? CAREER_STATISTICS_SHOWCASE_CELLS : n;
    if (CellsShown == 0)
        FEngShow(PackageName, CAREER_STATUS_NO_SHOWCASE);
    for (int j = 0; j < CellsShown; j++)
    {
        const CareerShowcaseCell &cell = showcase->Cells[j];
        FEngShow(PackageName, CAREER_STATUS_SHOWCASE_CELL + (uint32_t)j);
        // Objects are numbered from 0, but the number shown to the player starts at 1.
        PrintLabel(PackageName, DVD_NUMBER + (uint32_t)j, DVD_NUMBER_LABEL, j + 1);
        PrintLabel(PackageName, DVD_RATING + (uint32_t)j, DVD_RATING_LABEL, (double)cell.Rating);
        FEngSetImageTextureHash(PackageName, DVD_IMAGE + (uint32_t)j, cell.Done ? DVD_DONE_TEXTURE : DVD_OPEN_TEXTURE);
        FEngHide(PackageName, CAREER_STATUS_NO_SHOWCASE);
    }
    // Unused cells are hidden explicitly: with 2 items, cells 2 and 3 go.
    for (int j = CellsShown; j < CAREER_STATISTICS_SHOWCASE_CELLS; j++)
        FEngHide(PackageName, CAREER_STATUS_SHOWCASE_CELL + (uint32_t)j);
}

// ---------------------------------------------------------------------------------------------

MenuScreen *CreateCareerStatusScreen(const FEScreenCreateData *data)
{
    // The snapshot must be taken first, because the frame's constructor pushes the statistics
    // page, which builds its rows from it.
    TheCareerSaveData.GetStatistics(&gCareerStatusSnapshot);
    return new ("CareerStatusScreen") CareerStatusScreen(data);
}

MenuScreen *CreateCareerStatisticScreen(const FEScreenCreateData *data)
{
    return new ("CareerStatisticScreen") CareerStatisticScreen(data);
}

MenuScreen *CreateCareerRegionScreen(const FEScreenCreateData *data)
{
    return new ("CareerRegionScreen") CareerRegionScreen(data);
}

MenuScreen *CreateCareerDVDScreen(const FEScreenCreateData *data)
{
    return new ("CareerDVDScreen") CareerDVDScreen(data);
}
