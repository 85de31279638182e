#pragma once
// The screen base of option lists: a vertical list of option rows bound to numbered objects of
// the screen's package, a window of seven visible rows with a scroll bar, up and down moving the
// selection (on to the done button past the last row), left, right, accept and back passed to the
// selected row, the mouse followed, and the rows' sounds played. A derived screen creates its
// rows in Setup and reacts to their messages.
#include <cstdint>

#include "feng/FEMessages.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FEWidget.h"

enum : uint32_t
{
    FE_MESSAGE_WIDGET_UNDIM = 0x251BF83Eu,
    FE_MESSAGE_WIDGET_UNDIM_INPUT = 0xC9D30688u,
    FE_MESSAGE_WIDGET_DIM = 0x96DDA9E6u,
    FE_MESSAGE_WIDGET_UNFOCUS = 0x84378BEFu,
    FE_MESSAGE_REFRESH_OPTIONS = 0x92B703B5u,
    FE_MESSAGE_REBUILD_OPTIONS = 0xAF0BBD92u,
    FE_MESSAGE_PRINT_DATE = 0xDA52AF6Bu,
    FE_MESSAGE_TEXT_INPUT_CLOSED = 0xDA5B8712u,
    FE_WIDGET_DIM_OBJECT = 0x47FF4E7Cu,
    // The option rows' arrow textures by style: 0 both the first, 1 both the second, 2 and 3 the
    // greyed pair (left, right).
    FE_WIDGET_ARROW_TEXTURE = 0x367B3E04u,
    FE_WIDGET_ARROW_TEXTURE_ALT = 0x9943D584u,
    FE_WIDGET_ARROW_TEXTURE_GREY_LEFT = 0x374F6465u,
    FE_WIDGET_ARROW_TEXTURE_GREY_RIGHT = 0x760BDC9Du,
};

// Where a parked row sits (outside the window).
constexpr float FE_WIDGET_PARKED_Y = 6969.0f;

// Opens the text input for a row: the value object's name hash, the row's length word, its two
// text buffers and its mode word. By default the row's screen types into the value String; tests
// put their own in; nothing opens while null.
typedef void (*FEWidgetTextInputOpener)(MenuScreen *screen, uint32_t valueHash, uint32_t maxLength, char *text,
                                        char *backup, uint32_t mode);
extern FEWidgetTextInputOpener gFEWidgetTextInputOpener;

// The mouse as a screen that follows it reads it once a frame: the position, which button is the
// primary one (they may be swapped), and whether the mouse moved since the position kept in
// *lastX and *lastY, which are moved on.
struct FEWidgetMouse
{
    float X = 0.0f, Y = 0.0f;
    int Button = 0;
    bool Moved = false;
};
FEWidgetMouse FEWidgetReadMouse(int32_t *lastX, int32_t *lastY);

class UIWidgetMenu : public MenuScreen
{
  public:
    explicit UIWidgetMenu(const FEScreenCreateData *data);
    ~UIWidgetMenu() override;

    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    int GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int) override { return 0; }
    // Derived screens create their rows here.
    virtual void Setup() {}

    // Each adds a row, binds it to the objects numbered by the row's number and answers that
    // number; the row takes the layout's next position. The menu owns the row from here.
    int AddLabelWidget(FEWidget *row);
    int AddValueWidget(FEOptionWidget *row);
    // Arrow style 0: both 0x367B3E04; 1: both 0x9943D584; 2 and 3: left 0x374F6465, right 0x760BDC9D.
    int AddSelectorWidget(FESelectorWidget *row, int arrowStyle);
    int AddOptionWidget(FESelectorWidget *row, bool enabled);
    // The option row of the option pages by its other name.
    int AddOptionRow(FESelectorWidget *row, int arrowStyle) { return AddSelectorWidget(row, arrowStyle); }
    // A selector row whose slider binds "SLIDER_BASE_n" (backing), "SLIDER_HANDLE_n" (handle),
    // "SLIDER_VALUE_n" (value text), "SLIDER_KNOB_n" (fill), "SLIDER_END_n" and "SLIDER_BEG_n".
    int AddSliderWidget(FESliderWidget *row, float minimum, float maximum, float value, float step);
    // The same with the range, step and value the row loads from its setting (InitFromSetting);
    // a disabled row takes arrow style 2.
    int AddSliderWidget(FESliderWidget *row, bool enabled);

    // Chooses the row the screen opens on (0: the done button); only the first call counts.
    void SelectInitialOption(int n);
    void RefreshAllOptions();
    void ClearOptionList();
    // One step of the selection: +1 down, -1 up (the wrapping step in wrap mode).
    void Step(int direction);

    int RowCount() const { return NextRowNumber - 1; }
    // The row numbered n (1-based), null when none.
    FEWidget *GetRow(int n) const;
    int IndexOf(const FEWidget *row) const;

    FEWidget *Head = nullptr;
    FEWidget *Tail = nullptr;
    FEWidget *Current = nullptr;
    FEWidget *Top = nullptr;
    FEObject *TitleMaster = nullptr;
    FEObject *DataMaster = nullptr;
    FEObject *LastPressed = nullptr;
    FEObject *DoneButton = nullptr;
    FEScrollBar ScrollBar;
    float StartX = 0.0f, StartY = 0.0f;
    float NextX = 0.0f, NextY = 0.0f;
    float LabelWidth = 0.0f;
    float RowHeight = 24.0f;
    float TitleWidth = 175.0f, TitleHeight = 24.0f;
    float DataWidth = 175.0f, DataHeight = 24.0f;
    float DataX = 0.0f, DataY = 0.0f;
    float Spacing = 4.0f;
    float RowGap = 0.0f;
    int32_t NextRowNumber = 1;
    int32_t SelectedIndex = 1;
    int32_t VisibleRows = 7;
    uint32_t LastMessage = 0;
    uint32_t LastParameter = 0;
    uint32_t LastParameter2 = 0;
    uint8_t WrapMode = 0;
    uint8_t SelectionMade = 0;
    uint8_t ScrollBarActive = 1;
    uint8_t LayoutPending = 0;
    uint8_t InputEnabled = 1;
    bool RowTextInputOpen = false; // a row's text input is open (a cancel gives its old text back)
    uint8_t SoundsEnabled = 1;

  protected:
    void LayOutWindow();
    void MakeCurrentVisible();
    void PlayEvent(int event, int scheme) const;

  private:
    void ReadLayout();
    int LinkRow(FEWidget *row);
    void BindOption(FEOptionWidget *row, int n);
    void BindArrows(FESelectorWidget *row, int n, int style);
    void BindSlider(FESliderWidget *row, int n, float minimum, float maximum, float value, float step);
    void ChangeCurrent(FEWidget *row);
    void StepClamped(int direction);
    void StepWrapping(int direction);
    void FocusDoneButton();
    void SetScrollBar();
    void HandleMouse();
    void ScrollBarTick();
    FEWidget *FirstEnabled() const;

    int32_t LastMouseX = -1, LastMouseY = -1;
};
