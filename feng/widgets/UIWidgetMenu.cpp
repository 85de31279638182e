#include "feng/widgets/UIWidgetMenu.h"

#include "base/StringHash.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/FEKeyboard.h"
#include "platform/WindowInput.h"
#include "runstate/FrameClock.h"

#include <cmath>
#include <cstring>

// The rows' text input: the row's value String shows the text typed straight from the keyboard.
static void OpenRowTextInput(MenuScreen *screen, uint32_t valueHash, uint32_t maxLength, char *text, char *,
                             uint32_t mode)
{
    screen->BeginTextInput(valueHash, (int)mode, text, (int)maxLength);
}

FEWidgetTextInputOpener gFEWidgetTextInputOpener = OpenRowTextInput;

namespace
{
// 0.75 s in frame-clock ticks.
constexpr uint32_t kKeyboardGuardTicks = 3000;

const uint32_t kArrowTextures[4][2] = {
    {FE_WIDGET_ARROW_TEXTURE, FE_WIDGET_ARROW_TEXTURE},
    {FE_WIDGET_ARROW_TEXTURE_ALT, FE_WIDGET_ARROW_TEXTURE_ALT},
    {FE_WIDGET_ARROW_TEXTURE_GREY_LEFT, FE_WIDGET_ARROW_TEXTURE_GREY_RIGHT},
    {FE_WIDGET_ARROW_TEXTURE_GREY_LEFT, FE_WIDGET_ARROW_TEXTURE_GREY_RIGHT},
};

uint32_t Numbered(const char *prefix, int n)
{
    return FEHashUpperFormat("%s%d", prefix, n);
}
} // namespace

UIWidgetMenu::UIWidgetMenu(const FEScreenCreateData *data) : MenuScreen(data)
{
    // The rows play their own sounds.
    MessageSounds = 0;
    ScrollBar.Init(PackageName, "scrollbar", true, false, false);
    TitleMaster = FEngFindObject(PackageName, FEHashUpper("TITLE_MASTER"));
    DataMaster = FEngFindObject(PackageName, FEHashUpper("DATA_MASTER"));
    DoneButton = FEngFindObject(PackageName, FEHashUpper("DONE_BUTTON"));
    if (TitleMaster != nullptr && DataMaster != nullptr)
    {
        FEngHideObject(ScrollBar.Handle);
        FEngHideObject(ScrollBar.Arrow1);
        FEngHideObject(ScrollBar.Arrow2);
        ReadLayout();
    }
}

UIWidgetMenu::~UIWidgetMenu()
{
    for (FEWidget *row = Head; row != nullptr;)
    {
        FEWidget *next = row->Next;
        delete row;
        row = next;
    }
}

void UIWidgetMenu::ReadLayout()
{
    if (TitleMaster == nullptr || DataMaster == nullptr)
        return;
    FEngGetObjectBounds(TitleMaster, &StartX, &StartY, &TitleWidth, &TitleHeight);
    FEngGetObjectBounds(DataMaster, &DataX, &DataY, &DataWidth, &DataHeight);
    NextX = StartX;
    NextY = StartY;
    RowHeight = TitleHeight;
    LabelWidth = DataX + DataWidth - StartX;
}

FEWidget *UIWidgetMenu::GetRow(int n) const
{
    int i = 1;
    for (FEWidget *row = Head; row != nullptr; row = row->Next, i++)
        if (i == n)
            return row;
    return nullptr;
}

int UIWidgetMenu::IndexOf(const FEWidget *row) const
{
    int i = 1;
    for (const FEWidget *r = Head; r != nullptr; r = r->Next, i++)
        if (r == row)
            return i;
    return 0;
}

FEWidget *UIWidgetMenu::FirstEnabled() const
{
    for (FEWidget *row = Head; row != nullptr; row = row->Next)
        if (row->Enabled)
            return row;
    return nullptr;
}

// Links the row at the tail at the layout's running position and binds its name and backing.
int UIWidgetMenu::LinkRow(FEWidget *row)
{
    const int n = NextRowNumber++;
    row->Prev = Tail;
    row->Next = nullptr;
    if (Tail != nullptr)
        Tail->Next = row;
    else
        Head = row;
    Tail = row;
    row->X = NextX;
    row->Y = NextY;
    row->Height = RowHeight;
    row->Main = FEngFindString(PackageName, Numbered("OPTION_NAME_", n));
    row->Label = FEngFindObject(PackageName, Numbered("OPTION_BACKING_", n));
    return n;
}

void UIWidgetMenu::BindOption(FEOptionWidget *row, int n)
{
    row->Value = FEngFindString(PackageName, Numbered("OPTION_DATA_", n));
    row->NameWidth = TitleWidth;
    row->NameHeight = TitleHeight;
    row->ValueWidth = DataWidth;
    row->ValueHeight = DataHeight;
    row->ValueX = DataX;
    row->ValueY = DataY;
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    FEngGetObjectBounds(row->Value, &left, &top, &width, &height);
    row->Width = std::fabs(row->X - (left + width));
}

void UIWidgetMenu::BindArrows(FESelectorWidget *row, int n, int style)
{
    row->LeftArrow = FEngFindImage(PackageName, Numbered("LEFT_ARROW_", n));
    row->RightArrow = FEngFindImage(PackageName, Numbered("RIGHT_ARROW_", n));
    const uint32_t *textures = kArrowTextures[style >= 0 && style < 4 ? style : 0];
    FEngSetTextureHash(row->LeftArrow, textures[0]);
    FEngSetTextureHash(row->RightArrow, textures[1]);
}

// The running position moves on and the new row is disabled (when created so), shown, placed and
// written.
#define FINISH_ROW(row)                                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        NextY += RowHeight + RowGap;                                                                                   \
        DataY += RowHeight + RowGap;                                                                                   \
        if (!(row)->Enabled)                                                                                           \
            (row)->Disable();                                                                                          \
        (row)->Show();                                                                                                 \
        (row)->PlaceObjects();                                                                                         \
        (row)->Refresh();                                                                                              \
    } while (0)

int UIWidgetMenu::AddLabelWidget(FEWidget *row)
{
    const int n = LinkRow(row);
    row->Width = LabelWidth;
    FINISH_ROW(row);
    return n;
}

int UIWidgetMenu::AddValueWidget(FEOptionWidget *row)
{
    const int n = LinkRow(row);
    BindOption(row, n);
    FINISH_ROW(row);
    return n;
}

int UIWidgetMenu::AddSelectorWidget(FESelectorWidget *row, int arrowStyle)
{
    const int n = LinkRow(row);
    BindOption(row, n);
    BindArrows(row, n, arrowStyle);
    FINISH_ROW(row);
    return n;
}

int UIWidgetMenu::AddOptionWidget(FESelectorWidget *row, bool enabled)
{
    row->Enabled = enabled ? 1 : 0;
    return AddSelectorWidget(row, enabled ? 0 : 2);
}

void UIWidgetMenu::BindSlider(FESliderWidget *row, int n, float minimum, float maximum, float value, float step)
{
    char names[6][32];
    static const char *const prefixes[6] = {"SLIDER_BASE_",  "SLIDER_HANDLE_", "SLIDER_VALUE_",
                                            "SLIDER_KNOB_",  "SLIDER_END_",    "SLIDER_BEG_"};
    for (int i = 0; i < 6; i++)
        FEngSPrintf(names[i], sizeof(names[i]), "%s%d", prefixes[i], n);
    FESliderDesc desc;
    desc.Package = PackageName;
    desc.Backing = names[0];
    desc.Handle = names[1];
    desc.ValueText = names[2];
    desc.Fill = names[3];
    desc.EndCap = names[4];
    desc.Sixth = names[5];
    desc.Minimum = minimum;
    desc.Maximum = maximum;
    desc.Value = value;
    desc.Step = step;
    desc.Margin = row->Slider.Margin;
    row->Slider.Bind(desc, false);
}

int UIWidgetMenu::AddSliderWidget(FESliderWidget *row, float minimum, float maximum, float value, float step)
{
    const int n = LinkRow(row);
    BindOption(row, n);
    BindArrows(row, n, row->Enabled ? 0 : 2);
    BindSlider(row, n, minimum, maximum, value, step);
    FINISH_ROW(row);
    return n;
}

int UIWidgetMenu::AddSliderWidget(FESliderWidget *row, bool enabled)
{
    row->Enabled = enabled ? 1 : 0;
    const int n = LinkRow(row);
    BindOption(row, n);
    const FESlider &s = row->Slider;
    BindSlider(row, n, s.Minimum, s.Maximum, s.Value, s.StepSize);
    row->InitFromSetting();
    BindArrows(row, n, enabled ? 0 : 2);
    FINISH_ROW(row);
    return n;
}

#undef FINISH_ROW

void UIWidgetMenu::LayOutWindow()
{
    if (Top == nullptr)
        Top = Head;
    const int t = IndexOf(Top);
    int i = 1;
    for (FEWidget *row = Head; row != nullptr; row = row->Next, i++)
    {
        if (i >= t && i < t + VisibleRows)
        {
            row->SetPosY(StartY + (float)(i - t) * RowHeight);
            row->Show();
            row->PlaceObjects();
        }
        else
        {
            row->SetPosY(FE_WIDGET_PARKED_Y);
            row->PlaceObjects();
            row->Hide();
        }
    }
}

void UIWidgetMenu::SetScrollBar()
{
    if (!ScrollBarActive)
        return;
    if (Current != nullptr)
    {
        ScrollBar.Update(1, RowCount(), IndexOf(Current));
        FEngShowObject(ScrollBar.Handle);
    }
    else
        FEngHideObject(ScrollBar.Handle);
}

void UIWidgetMenu::ChangeCurrent(FEWidget *row)
{
    if (row == Current)
        return;
    if (Current != nullptr)
        Current->UnHighlight();
    if (row != nullptr)
    {
        FEngLeaveCurrentButton(PackageName, DoneButton);
        row->Highlight(PackageName);
    }
    Current = row;
    SetScrollBar();
}

void UIWidgetMenu::FocusDoneButton()
{
    ChangeCurrent(nullptr);
    FEngSetCurrentButton(PackageName, DoneButton->NameHash);
}

void UIWidgetMenu::MakeCurrentVisible()
{
    if (Current == nullptr && DoneButton == nullptr)
    {
        Current = Top = Head;
        SelectedIndex = 1;
        if (Current != nullptr)
            Current->Highlight(PackageName);
    }
    else
    {
        const int count = RowCount();
        if (count <= VisibleRows)
            Top = Head;
        else if (Current != nullptr && IndexOf(Current) >= count - VisibleRows + 1)
            Top = GetRow(count - VisibleRows + 1);
        else if (Current != nullptr)
            Top = Current;
    }
    LayOutWindow();
    LayoutPending = 0;
}

void UIWidgetMenu::Step(int direction)
{
    if (WrapMode)
        StepWrapping(direction);
    else
        StepClamped(direction);
}

void UIWidgetMenu::StepClamped(int direction)
{
    if (Head == nullptr)
        return;
    if (LayoutPending)
    {
        MakeCurrentVisible();
        return;
    }
    const int count = RowCount();
    if (direction > 0)
    {
        if (Current == nullptr)
            return;
        if (Current == Tail && DoneButton != nullptr)
        {
            FocusDoneButton();
            LayOutWindow();
            return;
        }
        FEWidget *row = Current;
        while (row->Next != nullptr)
        {
            row = row->Next;
            SelectedIndex = SelectedIndex < count ? SelectedIndex + 1 : count;
            if (row->Enabled)
                break;
        }
        while (Top != nullptr && IndexOf(row) >= IndexOf(Top) + VisibleRows)
            Top = Top->Next;
        ChangeCurrent(row);
        FEngShowObject(ScrollBar.Handle);
    }
    else if (Current != nullptr)
    {
        FEWidget *row = Current;
        while (row->Prev != nullptr)
        {
            row = row->Prev;
            SelectedIndex = SelectedIndex > 1 ? SelectedIndex - 1 : 1;
            if (row->Enabled)
                break;
        }
        if (IndexOf(row) < IndexOf(Top))
            Top = row;
        ChangeCurrent(row);
    }
    else
    {
        // Back from the done button: the last row, on the last page.
        SelectedIndex = count;
        Top = count > VisibleRows ? GetRow(count - VisibleRows + 1) : Head;
        ChangeCurrent(Tail);
    }
    LayOutWindow();
}

void UIWidgetMenu::StepWrapping(int direction)
{
    if (Head == nullptr)
        return;
    if (LayoutPending)
    {
        MakeCurrentVisible();
        return;
    }
    const int count = RowCount();
    FEWidget *row = nullptr;
    if (direction > 0)
    {
        if (Current == Tail && DoneButton != nullptr)
        {
            FocusDoneButton();
            LayOutWindow();
            return;
        }
        if (Current == nullptr || Current == Tail)
        {
            row = Head;
            SelectedIndex = 1;
            Top = Head;
        }
        else
        {
            row = Current;
            while (row->Next != nullptr)
            {
                row = row->Next;
                SelectedIndex = SelectedIndex < count ? SelectedIndex + 1 : 1;
                if (row->Enabled)
                    break;
            }
            const int index = IndexOf(row);
            if (index >= IndexOf(Top) + VisibleRows)
                Top = GetRow(index - VisibleRows + 1);
        }
    }
    else
    {
        if (Current == Head && DoneButton != nullptr)
        {
            FocusDoneButton();
            LayOutWindow();
            return;
        }
        if (Current == nullptr || Current == Head)
        {
            row = Tail;
            SelectedIndex = count;
            Top = count > VisibleRows ? GetRow(count - VisibleRows + 1) : Head;
        }
        else
        {
            row = Current;
            while (row->Prev != nullptr)
            {
                row = row->Prev;
                SelectedIndex = SelectedIndex > 1 ? SelectedIndex - 1 : count;
                if (row->Enabled)
                    break;
            }
            if (IndexOf(row) < IndexOf(Top))
                Top = row;
        }
    }
    ChangeCurrent(row);
    FEngShowObject(ScrollBar.Handle);
    LayOutWindow();
}

void UIWidgetMenu::SelectInitialOption(int n)
{
    if (SelectionMade || n > RowCount() || n < 0)
        return;
    SelectionMade = 1;
    FEWidget *row = n > 0 ? GetRow(n) : nullptr;
    if (row != nullptr && row->Enabled)
    {
        Current = row;
        SelectedIndex = n;
        row->Highlight(PackageName);
    }
    else if (n == 0 && DoneButton != nullptr)
    {
        if (Current != nullptr)
            Current->UnHighlight();
        Current = nullptr;
        FEngSetCurrentButton(PackageName, DoneButton->NameHash);
    }
    else if ((row = FirstEnabled()) != nullptr)
    {
        Current = row;
        SelectedIndex = IndexOf(row);
        row->Highlight(PackageName);
    }
    else
    {
        // Every row is disabled: the first is current, unhighlighted.
        Current = Head;
        SelectedIndex = 1;
    }
    MakeCurrentVisible();
    SetScrollBar();
}

void UIWidgetMenu::RefreshAllOptions()
{
    for (FEWidget *row = Head; row != nullptr; row = row->Next)
        row->Refresh();
}

void UIWidgetMenu::ClearOptionList()
{
    for (FEWidget *row = Head; row != nullptr;)
    {
        FEWidget *next = row->Next;
        row->Hide();
        row->UnHighlight();
        delete row;
        row = next;
    }
    Head = Tail = Current = Top = nullptr;
    ReadLayout();
}

FEWidgetMouse FEWidgetReadMouse(int32_t *lastX, int32_t *lastY)
{
    FEWidgetMouse m;
    FEngGetMousePos(&m.X, &m.Y);
    m.Button = PlatformMouseButtonsSwapped() ? 1 : 0;
    m.Moved = gFEngMouse.X != *lastX || gFEngMouse.Y != *lastY;
    *lastX = gFEngMouse.X;
    *lastY = gFEngMouse.Y;
    return m;
}

void UIWidgetMenu::HandleMouse()
{
    const FEWidgetMouse mouse = FEWidgetReadMouse(&LastMouseX, &LastMouseY);
    const float x = mouse.X, y = mouse.Y;
    const int button = mouse.Button;
    const bool moved = mouse.Moved;
    // A press acts once; holding the button does not repeat it every frame.
    if (gFEngMouse.Clicked[button])
    {
        if (Current != nullptr && Current->Enabled)
            Current->MouseClick(PackageName, x, y);
        return;
    }
    if (gFEngMouse.Held[button] || !moved || gFEngMouse.Wheel != 0)
        return;
    for (FEWidget *row = Head; row != nullptr; row = row->Next)
    {
        if (row->Hidden || !row->ContainsPoint(x, y))
            continue;
        if (row->Enabled && row != Current)
        {
            SelectedIndex = IndexOf(row);
            ChangeCurrent(row);
        }
        return;
    }
    if (DoneButton != nullptr && FEngIsPointInObject(x, y, DoneButton) && Current != nullptr)
        FocusDoneButton();
}

void UIWidgetMenu::ScrollBarTick()
{
    const int result = ScrollBar.Tick();
    if (result == FE_SCROLL_BACK)
    {
        Step(-1);
        if (WrapMode || Current != Head)
            ScrollBar.BlinkArrow(1);
    }
    else if (result == FE_SCROLL_FORWARD)
    {
        Step(1);
        if (WrapMode || Current != Tail)
            ScrollBar.BlinkArrow(2);
    }
    else if (ScrollBarActive && Current != nullptr)
        ScrollBar.Update(1, RowCount(), IndexOf(Current));
}

void UIWidgetMenu::PlayEvent(int event, int scheme) const
{
    if (!SoundsEnabled || event == 0)
        return;
    const int id = FEngGetSoundId(event, scheme);
    if (id != -1)
        FEPlaySoundId(id);
}

void UIWidgetMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    const bool currentEnabled = Current != nullptr && Current->Enabled;
    int event = 0;
    int scheme = SoundScheme;
    switch (message)
    {
    case FE_MESSAGE_UNDIM_COMPLETE:
        if (Current != nullptr)
            Current->Highlight(PackageName);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_PAD_BACK:
        if (currentEnabled)
        {
            Current->Act(PackageName, message);
            LastPressed = object;
            LastMessage = message;
            LastParameter = MessageParameter;
        }
        if (Current == nullptr || Current->Enabled)
            event = message == FE_PAD_BACK ? FE_SOUND_BACK : FE_SOUND_SELECT;
        break;
    case FE_MESSAGE_WIDGET_UNDIM:
    case FE_MESSAGE_WIDGET_UNDIM_INPUT:
        FEngSetScript(PackageName, FE_WIDGET_DIM_OBJECT, "UNDIM", true);
        if (message == FE_MESSAGE_WIDGET_UNDIM_INPUT)
        {
            InputEnabled = 1;
            // The same message ends a row's cancelled text input: the row gets back the text it
            // had before the input opened (emptied when it opened).
            FETextEntryWidget *entry = Current != nullptr ? Current->AsTextEntry() : nullptr;
            if (RowTextInputOpen && entry != nullptr)
            {
                std::memcpy(entry->Text, entry->Backup, sizeof(entry->Text));
                entry->Text[FE_TEXT_ENTRY_SIZE - 1] = 0;
                entry->Refresh();
            }
            RowTextInputOpen = false;
        }
        break;
    case FE_MESSAGE_WIDGET_DIM:
        FEngSetScript(PackageName, FE_WIDGET_DIM_OBJECT, "DIM", true);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        if (currentEnabled)
        {
            Current->Highlight(PackageName);
            event = FE_SOUND_FOCUS;
            scheme = Current->GetSoundScheme();
        }
        break;
    case FE_PAD_ACCEPT:
        if (currentEnabled)
            event = FE_SOUND_SELECT;
        break;
    case FE_PAD_UP:
    case FE_PAD_DOWN:
        if (InputEnabled)
            Step(message == FE_PAD_UP ? -1 : 1);
        event = message == FE_PAD_UP ? FE_SOUND_UP : FE_SOUND_DOWN;
        scheme = FE_SOUND_SCROLLBAR;
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        if (currentEnabled)
        {
            Current->Act(PackageName, message);
            event = Current->FilterSoundEvent(message, message == FE_PAD_LEFT ? FE_SOUND_LEFT : FE_SOUND_RIGHT);
            scheme = Current->GetSoundScheme();
        }
        break;
    case FE_MESSAGE_START_TEXT_ENTRY:
    {
        const uint32_t now = (uint32_t)TheFrameClock.RealTime4000;
        FETextEntryWidget *entry = Current != nullptr ? Current->AsTextEntry() : nullptr;
        if (entry == nullptr || now - (uint32_t)gFEKeyboardOpenTicks < kKeyboardGuardTicks)
            break;
        // The text before the entry comes back if the entry is cancelled.
        std::memcpy(entry->Backup, entry->Text, sizeof(entry->Backup));
        entry->Text[0] = 0;
        RowTextInputOpen = true;
        if (gFEWidgetTextInputOpener != nullptr)
            gFEWidgetTextInputOpener(this, entry->Value != nullptr ? entry->Value->NameHash : 0, entry->MaxLength,
                                     entry->Text, entry->Backup, entry->Mode);
        InputEnabled = 0;
        FEngSetObjectScript(entry->Value, "UnDim", true);
        FEngSetObjectScript(entry->Label, "UnDim", true);
        break;
    }
    case FE_MESSAGE_WIDGET_UNFOCUS:
        if (currentEnabled)
        {
            Current->UnHighlight();
            event = FE_SOUND_UNFOCUS;
            scheme = Current->GetSoundScheme();
        }
        break;
    case FE_MESSAGE_REFRESH_OPTIONS:
        RefreshAllOptions();
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        HandleMouse();
        break;
    case FE_MESSAGE_REBUILD_OPTIONS:
        SelectionMade = 0;
        NextRowNumber = 1;
        ClearOptionList();
        Setup();
        break;
    case FE_MESSAGE_TICK:
        ScrollBarTick();
        break;
    case FE_MESSAGE_PRINT_DATE:
        if (FEDateWidget *date = Current != nullptr ? Current->AsDate() : nullptr)
        {
            FEngDateRecord record;
            record.String = date->Value;
            record.Day = date->Day;
            record.Month = date->Month;
            record.Year = date->Year;
            FEngPrintfStringDate(&record);
            date->Refresh();
        }
        break;
    case FE_MESSAGE_TEXT_INPUT_CLOSED:
        RowTextInputOpen = false;
        FEngSetScript(PackageName, FE_WIDGET_DIM_OBJECT, "UNDIM", true);
        if (FETextEntryWidget *entry = Current != nullptr ? Current->AsTextEntry() : nullptr)
        {
            const char *typed = MenuScreen::GetTextInputBuffer(this);
            strncpy(entry->Text, typed != nullptr ? typed : "", FE_TEXT_ENTRY_SIZE - 1);
            entry->Text[FE_TEXT_ENTRY_SIZE - 1] = 0;
            entry->Refresh();
            event = entry->FilterSoundEvent(message, 0);
            scheme = entry->GetSoundScheme();
        }
        InputEnabled = 1;
        break;
    default:
        break;
    }
    PlayEvent(event, scheme);
}
