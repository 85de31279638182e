/*
 * Implements the rows of a menu: buttons, labels, options with a value, selectors with arrows,
 * sliders and text entries. A row stores its position, and PlaceObjects carries that over to its
 * front-end objects, so a moved row has to be placed again to be seen there. Show, Hide, Enable
 * and Disable call the FEWidget version first and then treat the row's own objects. Clicks on
 * buttons, selectors and text entries become messages for Act, the path pad input can share.
 * FilterSoundEvent picks the sound for a message, with 0 for silence.
 */
#include "feng/widgets/FEWidget.h"

#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"

#include <cstring>

namespace
{
void ShowAll(FEObject *a, FEObject *b, FEObject *c = nullptr, FEObject *d = nullptr, FEObject *e = nullptr)
{
    FEObject *objects[] = {a, b, c, d, e};
    // Slots left out arrive here as null, so this relies on FEngShowObject accepting a null
    // object; HideAll and RunScript count on the same from their calls.
    for (FEObject *o : objects)
        FEngShowObject(o);
}

void HideAll(FEObject *a, FEObject *b, FEObject *c = nullptr, FEObject *d = nullptr, FEObject *e = nullptr)
{
    FEObject *objects[] = {a, b, c, d, e};
    for (FEObject *o : objects)
        FEngHideObject(o);
}

bool PointIn(const FEObject *object, float x, float y)
{
    // A missing object is not hit, so a row without an arrow or a value falls through to its next
    // test.
    return object != nullptr && FEngIsPointInObject(x, y, object);
}
} // namespace

FEWidget::FEWidget(float x, float y, float width, float height, bool enabled)
    : X(x), Y(y), Width(width), Height(height), Enabled(enabled ? 1 : 0)
{
}

FEWidget::~FEWidget() = default;

void FEWidget::PlayEventSound(int event) const
{
    // Event 0 means silence, which is how FilterSoundEvent suppresses a sound. The widget's scheme
    // takes part in choosing the sound for the event.
    if (event != 0)
        FEPlaySoundId(FEngGetSoundId(event, GetSoundScheme()));
}

bool FEWidget::ContainsPoint(float x, float y) const
{
    // Both edges count: a row at 10 with a width of 20 contains 10 and 30, so two rows that share
    // an edge both contain a point on it.
    return x >= X && x <= X + Width && y >= Y && y <= Y + Height;
}

void FEWidget::RunScript(const char *script, FEObject *a, FEObject *b, FEObject *c, FEObject *d, FEObject *e)
{
    FEObject *objects[] = {a, b, c, d, e};
    for (FEObject *o : objects)
        FEngSetObjectScript(o, script, true);
}

void FEWidget::PlaceLabel() const
{
    // The offsets are subtracted, so a positive one moves the label towards smaller coordinates: X
    // 100 with an offset of 30 puts it at 70.
    FEngSetObjectTopLeft(Label, X - LabelOffsetX, Y - LabelOffsetY);
}

// Takes the width to centre in from the caller, since buttons use RowWidth and options NameWidth.
void FEWidget::PlaceMain(float width) const
{
    if (Main == nullptr)
        return;
    // The lowest bit of Justification selects centring. In a width of 200 from X 100, an object 60
    // wide starts at 100 + 100 - 30 = 170; without the bit it starts at X.
    if (Main->Justification & 1u)
    {
        float w = 0.0f, h = 0.0f;
        FEngGetObjectSize(Main, &w, &h);
        FEngSetObjectTopLeft(Main, X + width / 2.0f - w / 2.0f, Y);
    }
    else
        FEngSetObjectTopLeft(Main, X, Y);
}

// Buttons.

FEButtonWidget::FEButtonWidget(float x, float y, float width, float height, bool enabled)
    : FEWidget(x, y, width, height, enabled), RowWidth(width), RowHeight(height)
{
}

bool FEButtonWidget::MouseClick(const char *package, float x, float y)
{
    // Tests the main object itself, not the row's rectangle, so a click beside it is left to
    // others.
    if (!PointIn(Main, x, y))
        return false;
    // The select sound plays before Act and whatever Act answers.
    PlayEventSound(FE_SOUND_SELECT);
    return Act(package, FE_MESSAGE_BUTTON_PRESSED);
}

void FEButtonWidget::PlaceObjects()
{
    PlaceMain(RowWidth);
    PlaceLabel();
}

void FEButtonWidget::Show()
{
    FEWidget::Show();
    ShowAll(Main, Label);
}

void FEButtonWidget::Hide()
{
    FEWidget::Hide();
    HideAll(Main, Label);
}

void FEButtonWidget::Highlight(const char *package)
{
    // Highlighting also makes the main object the package's current button, found by its name
    // hash, so the package and the row agree on the selection.
    if (Main != nullptr)
        FEngSetCurrentButton(package, Main->NameHash);
    RunScript("Highlight", Main, Label);
}

void FEButtonWidget::UnHighlight()
{
    RunScript("UnHighlight", Main, Label);
}

void FEButtonWidget::SetPos(float x, float y)
{
    SetPosX(x);
    SetPosY(y);
}

int FEButtonWidget::FilterSoundEvent(uint32_t message, int)
{
    // The event passed in is ignored: accept gives the select sound and other messages are silent.
    return message == FE_PAD_ACCEPT ? FE_SOUND_SELECT : 0;
}

// A button row created disabled, whose Refresh keeps its text empty.
FEDummyWidget::FEDummyWidget(float x, float y, float width, float height) : FEButtonWidget(x, y, width, height, false)
{
}

void FEDummyWidget::Refresh()
{
    // Static, so the empty text outlives the call should the object hold on to the pointer.
    static const uint16_t empty[1] = {0};
    FEngSetObjectText(Main, empty);
}

// Labels.

FELabelWidget::FELabelWidget(float x, float y, float width, float height)
    : FEWidget(x, y, width, height, true), RowWidth(width), RowHeight(height)
{
}

void FELabelWidget::PlaceObjects()
{
    // Placed at X directly, without the centring PlaceMain does for buttons and options.
    FEngSetObjectTopLeft(Main, X, Y);
    PlaceLabel();
}

void FELabelWidget::Show()
{
    FEWidget::Show();
    ShowAll(Main, Label);
}

void FELabelWidget::Hide()
{
    FEWidget::Hide();
    HideAll(Main, Label);
}

// Runs the script but does not set the package's current button, unlike the highlight of buttons
// and selectors.
void FELabelWidget::Highlight(const char *)
{
    RunScript("Highlight", Main, Label);
}

void FELabelWidget::UnHighlight()
{
    RunScript("UnHighlight", Main, Label);
}

void FELabelWidget::SetPos(float x, float y)
{
    SetPosX(x);
    SetPosY(y);
}

// Options.

FEOptionWidget::FEOptionWidget(float x, float y, float nameWidth, float nameHeight, float valueWidth,
                               float valueHeight, float valueX, float valueY, bool enabled)
    : FEWidget(x, y, nameWidth, nameHeight, enabled), NameWidth(nameWidth), NameHeight(nameHeight),
      ValueWidth(valueWidth), ValueHeight(valueHeight), ValueX(valueX), ValueY(valueY)
{
}

void FEOptionWidget::PlaceObjects()
{
    PlaceMain(NameWidth);
    if (Value != nullptr)
    {
        float w = 0.0f, h = 0.0f;
        FEngGetObjectSize(Value, &w, &h);
        // The value is centred in its column whatever its justification: a column at 300, 120
        // wide, puts a text 40 wide at 300 + 60 - 20 = 340.
        FEngSetObjectTopLeft(Value, ValueX + ValueWidth / 2.0f - w / 2.0f, ValueY);
    }
    PlaceLabel();
}

void FEOptionWidget::Show()
{
    FEWidget::Show();
    ShowAll(Main, Value, Label);
}

void FEOptionWidget::Hide()
{
    FEWidget::Hide();
    HideAll(Main, Value, Label);
}

void FEOptionWidget::SetPosX(float x)
{
    // The value column moves by the same distance as the row, so the old X is needed and must be
    // overwritten last. Moving X from 100 to 150 takes ValueX from 300 to 350.
    ValueX += x - X;
    X = x;
}

void FEOptionWidget::SetPosY(float y)
{
    // Same order as in SetPosX: the distance has to be taken before Y changes.
    ValueY += y - Y;
    Y = y;
}

// Selectors.

void FESelectorWidget::PlaceArrows() const
{
    const float c = ValueX + ValueWidth / 2.0f;
    float rw = 0.0f, rh = 0.0f;
    FEngGetObjectSize(RightArrow, &rw, &rh);
    // The arrows sit just outside the value column. For a column at 300, 120 wide, with a right
    // arrow 16 wide, the left one starts at 284 and the right one at 420. The right arrow's width
    // is used for both, so the two images should be equally wide.
    FEngSetObjectTopLeft(LeftArrow, c - (ValueWidth / 2.0f + rw), ValueY);
    FEngSetObjectTopLeft(RightArrow, c + ValueWidth / 2.0f, ValueY);
}

void FESelectorWidget::PlaceObjects()
{
    FEOptionWidget::PlaceObjects();
    PlaceArrows();
}

// Turns a click into a left or right pad message. The value itself counts as right, so clicking it
// steps forward; the left arrow is tested first and wins where they overlap.
bool FESelectorWidget::MouseClick(const char *package, float x, float y)
{
    uint32_t message;
    int event;
    if (PointIn(LeftArrow, x, y))
    {
        message = FE_PAD_LEFT;
        event = FE_SOUND_LEFT;
    }
    else if (PointIn(RightArrow, x, y) || PointIn(Value, x, y))
    {
        message = FE_PAD_RIGHT;
        event = FE_SOUND_RIGHT;
    }
    else
        return false;
    // Act comes before the sound, because a filter may look at the result of the step: the slider
    // row's filter reads Slider.Previous, which stepping sets. The arrow blinks even when Act
    // answers false.
    const bool handled = Act(package, message);
    Blink(message);
    PlayEventSound(FilterSoundEvent(message, event));
    return handled;
}

void FESelectorWidget::Show()
{
    FEWidget::Show();
    ShowAll(Main, Value, LeftArrow, RightArrow, Label);
}

void FESelectorWidget::Hide()
{
    FEWidget::Hide();
    HideAll(Main, Value, LeftArrow, RightArrow, Label);
}

void FESelectorWidget::Enable()
{
    FEWidget::Enable();
    // UnHighlight replaces the look left by Disable, so a row that is the current one needs
    // Highlight again after being enabled.
    RunScript("UnHighlight", Main, Value, LeftArrow, RightArrow, Label);
}

void FESelectorWidget::Disable()
{
    FEWidget::Disable();
    RunScript("Disable", Main, Value, LeftArrow, RightArrow, Label);
}

void FESelectorWidget::Highlight(const char *package)
{
    if (Main != nullptr)
        FEngSetCurrentButton(package, Main->NameHash);
    RunScript("Highlight", Main, Value, LeftArrow, RightArrow, Label);
}

void FESelectorWidget::UnHighlight()
{
    RunScript("UnHighlight", Main, Value, LeftArrow, RightArrow, Label);
}

void FESelectorWidget::Blink(uint32_t message)
{
    if (message == FE_PAD_LEFT)
        FEngSetObjectScript(LeftArrow, "Blink", true);
    else if (message == FE_PAD_RIGHT)
        FEngSetObjectScript(RightArrow, "Blink", true);
}

// Slider rows.

FESliderWidget::FESliderWidget(float x, float y, float nameWidth, float nameHeight, float valueWidth,
                               float valueHeight, float valueX, float valueY, bool enabled)
    : FESelectorWidget(x, y, nameWidth, nameHeight, valueWidth, valueHeight, valueX, valueY, enabled), Slider(46.0f)
{
}

void FESliderWidget::PlaceObjects()
{
    // Main goes to X without centring, unlike in the other option rows.
    FEngSetObjectTopLeft(Main, X, Y);
    if (Slider.Backing != nullptr)
    {
        float cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
        FEngGetObjectCenter(Slider.Backing, &cx, &cy);
        FEngGetObjectSize(Slider.Backing, &w, &h);
        // The backing must be in place before Slider.Update, which positions the handle and the
        // fill from the backing's bounds.
        FEngSetObjectTopLeft(Slider.Backing, ValueX + ValueWidth / 2.0f - w / 2.0f, ValueY);
    }
    Slider.Update();
    PlaceArrows();
    PlaceLabel();
}

void FESliderWidget::Show()
{
    FEWidget::Show();
    ShowAll(Main, LeftArrow, RightArrow, Label);
    // The slider shows its own objects, its value text among them; the row's Value object is not
    // touched here.
    Slider.Show(true);
}

void FESliderWidget::Hide()
{
    FEWidget::Hide();
    HideAll(Main, LeftArrow, RightArrow, Label);
    Slider.Show(false);
}

void FESliderWidget::Highlight(const char *package)
{
    if (Main != nullptr)
        FEngSetCurrentButton(package, Main->NameHash);
    RunScript("Highlight", Main, LeftArrow, RightArrow, Label);
    Slider.Highlight();
}

void FESliderWidget::UnHighlight()
{
    RunScript("UnHighlight", Main, LeftArrow, RightArrow, Label);
    Slider.UnHighlight();
}

// Silences a press that began at the limit. A step from 0.9 to a maximum of 1 leaves Previous at
// 0.9 and sounds; the next press leaves it at 1 and is silent. The exact comparison works because
// stepping and SetValue clamp to the limit itself.
int FESliderWidget::FilterSoundEvent(uint32_t, int event)
{
    if (event == FE_SOUND_LEFT && Slider.Previous == Slider.Minimum)
        return 0;
    if (event == FE_SOUND_RIGHT && Slider.Previous == Slider.Maximum)
        return 0;
    return event;
}

// Text entry rows.

FETextEntryWidget::FETextEntryWidget(uint32_t mode, float x, float y, float nameWidth, float nameHeight,
                                     float valueWidth, float valueHeight, float valueX, float valueY,
                                     const char *initialText, uint32_t maxLength, bool enabled)
    : FEOptionWidget(x, y, nameWidth, nameHeight, valueWidth, valueHeight, valueX, valueY, enabled), Mode(mode),
      MaxLength(maxLength)
{
    // A longer text is cut to fit Text and terminated by hand, since strncpy may not do it.
    // MaxLength does not limit this copy.
    if (initialText != nullptr)
    {
        strncpy(Text, initialText, FE_TEXT_ENTRY_SIZE - 1);
        Text[FE_TEXT_ENTRY_SIZE - 1] = 0;
    }
}

// Does not edit anything itself: it notifies the menu screen that text entry should start, passing
// Main and the package. True means the notification was sent.
bool FETextEntryWidget::Act(const char *package, uint32_t message)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED)
        return false;
    MenuScreen *screen = FEngFindMenuScreen(package);
    const FEPackage *pkg = FEngFindPackage(package);
    // Refuses while the screen has its input off or the package's first input mask is 0, and when
    // either of them cannot be found.
    if (screen == nullptr || screen->InputOff || pkg == nullptr || pkg->InputMasks[0] == 0)
        return false;
    screen->NotificationMessage(FE_MESSAGE_START_TEXT_ENTRY, Main, 1, const_cast<FEPackage *>(pkg));
    return true;
}

bool FETextEntryWidget::MouseClick(const char *package, float x, float y)
{
    // The clickable area runs from the row's corner to the value's bottom right corner, so the gap
    // between name and value counts too. Without a Value it shrinks to the single point at X, Y.
    float right = X, bottom = Y;
    if (Value != nullptr)
        FEngGetObjectBottomRight(Value, &right, &bottom);
    if (x < X || y < Y || x > right || y > bottom)
        return false;
    return Act(package, FE_MESSAGE_BUTTON_PRESSED);
}

void FETextEntryWidget::Show()
{
    FEWidget::Show();
    ShowAll(Main, Value, Label);
}

void FETextEntryWidget::Hide()
{
    FEWidget::Hide();
    HideAll(Main, Value, Label);
}

void FETextEntryWidget::Enable()
{
    FEWidget::Enable();
    // As with selectors, this clears the disabled look and drops any highlight.
    RunScript("UnHighlight", Main, Value, Label);
}

void FETextEntryWidget::Disable()
{
    FEWidget::Disable();
    RunScript("Disable", Main, Value, Label);
}

void FETextEntryWidget::Highlight(const char *package)
{
    if (Main != nullptr)
        FEngSetCurrentButton(package, Main->NameHash);
    RunScript("Highlight", Main, Value, Label);
}

void FETextEntryWidget::UnHighlight()
{
    RunScript("UnHighlight", Main, Value, Label);
}

int FETextEntryWidget::FilterSoundEvent(uint32_t message, int)
{
    // The same rule as for buttons: a sound for accept and silence for left and right, since a
    // text entry has nothing to step.
    return message == FE_PAD_ACCEPT ? FE_SOUND_SELECT : 0;
}

// A text entry row with mode 0, no initial text and a maximum length of 0; the rest of its set-up
// is the same.
FEDateWidget::FEDateWidget(float x, float y, float nameWidth, float nameHeight, float valueWidth, float valueHeight,
                           float valueX, float valueY, bool enabled)
    : FETextEntryWidget(0, x, y, nameWidth, nameHeight, valueWidth, valueHeight, valueX, valueY, nullptr, 0, enabled)
{
}
