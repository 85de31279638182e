#pragma once
// Option rows: one widget per row of an option screen, each owning a few objects of the screen's
// package (a name text, a value text, arrows, a backing image, a slider) and reacting to the pad
// and mouse messages its screen passes on. Concrete rows derive from these kinds and supply Act,
// Refresh (and, for slider rows, SliderChanged and InitFromSetting).
#include <cstdint>

#include "feng/FEMessages.h"
#include "feng/widgets/FESlider.h"

struct FEObject;
struct FEPackage;
class FETextEntryWidget;
class FEDateWidget;

enum : uint32_t
{
    FE_MESSAGE_START_TEXT_ENTRY = 0x81017864u,
};

// The distance from the row's position to its label (backing) object, as subtracted.
constexpr float FE_WIDGET_LABEL_OFFSET_X = -276.0f;
constexpr float FE_WIDGET_LABEL_OFFSET_Y = -10.0f;

class FEWidget
{
  public:
    FEWidget(float x, float y, float width, float height, bool enabled);
    virtual ~FEWidget();
    FEWidget(const FEWidget &) = delete;
    FEWidget &operator=(const FEWidget &) = delete;

    // A pad or button message passed on by the screen; true when the row handled it.
    virtual bool Act(const char *package, uint32_t message) = 0;
    // A click at (x, y), front-end coordinates with the origin at the screen centre.
    virtual bool MouseClick(const char *package, float x, float y) = 0;
    // Rewrites the row's texts.
    virtual void Refresh() = 0;
    virtual void PlaceObjects() = 0;
    virtual void Show() { Hidden = 0; }
    virtual void Hide() { Hidden = 1; }
    virtual void Enable() { Enabled = 1; }
    virtual void Disable() { Enabled = 0; }
    virtual void Highlight(const char *package) = 0;
    virtual void UnHighlight() = 0;
    virtual void SetPos(float x, float y)
    {
        X = x;
        Y = y;
    }
    virtual void SetPosX(float x) { X = x; }
    virtual void SetPosY(float y) { Y = y; }
    // The sound event to play for a message's event (0: none).
    virtual int FilterSoundEvent(uint32_t message, int event)
    {
        (void)message;
        return event;
    }
    virtual int GetSoundScheme() const { return 0; }
    // The row as a text-entry (date) row, null for other kinds.
    virtual FETextEntryWidget *AsTextEntry() { return nullptr; }
    virtual FEDateWidget *AsDate() { return nullptr; }

    // Plays the sound of an event in the row's scheme (nothing for event 0 or a missing sound).
    void PlayEventSound(int event) const;
    // The row's rectangle from its position and size.
    bool ContainsPoint(float x, float y) const;

    FEWidget *Next = nullptr;
    FEWidget *Prev = nullptr;
    float X, Y;
    float Width, Height;
    float LabelOffsetX = FE_WIDGET_LABEL_OFFSET_X;
    float LabelOffsetY = FE_WIDGET_LABEL_OFFSET_Y;
    FEObject *Label = nullptr;   // backing or highlight image, may be null
    uint8_t Enabled;
    uint8_t Hidden = 0;
    FEObject *Main = nullptr;    // the row's name text

  protected:
    // Runs a script (restarted) on each object given; nulls are skipped.
    static void RunScript(const char *script, FEObject *a, FEObject *b = nullptr, FEObject *c = nullptr,
                          FEObject *d = nullptr, FEObject *e = nullptr);
    // The label object at the position minus the label offset.
    void PlaceLabel() const;
    // The main object at (x, y), or centred over the width when it is centre-justified.
    void PlaceMain(float width) const;
};

class FEButtonWidget : public FEWidget
{
  public:
    FEButtonWidget(float x, float y, float width, float height, bool enabled);
    bool MouseClick(const char *package, float x, float y) override;
    void PlaceObjects() override;
    void Show() override;
    void Hide() override;
    void Highlight(const char *package) override;
    void UnHighlight() override;
    void SetPos(float x, float y) override;
    int FilterSoundEvent(uint32_t message, int event) override;
    int GetSoundScheme() const override { return 4; }

    float RowWidth, RowHeight;
};

// A disabled button whose text is empty.
class FEDummyWidget : public FEButtonWidget
{
  public:
    FEDummyWidget(float x, float y, float width, float height);
    bool Act(const char *, uint32_t) override { return false; }
    void Refresh() override;
};

class FELabelWidget : public FEWidget
{
  public:
    FELabelWidget(float x, float y, float width, float height);
    bool Act(const char *, uint32_t) override { return false; }
    bool MouseClick(const char *, float, float) override { return false; }
    void PlaceObjects() override;
    void Show() override;
    void Hide() override;
    void Highlight(const char *package) override;
    void UnHighlight() override;
    void SetPos(float x, float y) override;
    int GetSoundScheme() const override { return 4; }

    float RowWidth, RowHeight;
};

class FEOptionWidget : public FEWidget
{
  public:
    // Position, name size, value size and value position.
    FEOptionWidget(float x, float y, float nameWidth, float nameHeight, float valueWidth, float valueHeight,
                   float valueX, float valueY, bool enabled);
    bool Act(const char *, uint32_t) override { return false; }
    bool MouseClick(const char *, float, float) override { return false; }
    void PlaceObjects() override;
    void Show() override;
    void Hide() override;
    void Highlight(const char *) override {}
    void UnHighlight() override {}
    void SetPosX(float x) override;
    void SetPosY(float y) override;
    void SetPos(float x, float y) override
    {
        SetPosX(x);
        SetPosY(y);
    }
    int GetSoundScheme() const override { return 5; }

    FEObject *Value = nullptr;
    float NameWidth, NameHeight;
    float ValueWidth, ValueHeight;
    float ValueX, ValueY;
};

class FESelectorWidget : public FEOptionWidget
{
  public:
    using FEOptionWidget::FEOptionWidget;
    bool MouseClick(const char *package, float x, float y) override;
    void PlaceObjects() override;
    void Show() override;
    void Hide() override;
    void Enable() override;
    void Disable() override;
    void Highlight(const char *package) override;
    void UnHighlight() override;
    int GetSoundScheme() const override { return 2; }
    // "Blink" on the arrow of a left or right pad message.
    virtual void Blink(uint32_t message);

    FEObject *LeftArrow = nullptr;
    FEObject *RightArrow = nullptr;

  protected:
    void PlaceArrows() const;
};

class FESliderWidget : public FESelectorWidget
{
  public:
    FESliderWidget(float x, float y, float nameWidth, float nameHeight, float valueWidth, float valueHeight,
                   float valueX, float valueY, bool enabled);
    void PlaceObjects() override;
    void Show() override;
    void Hide() override;
    void Enable() override { FEWidget::Enable(); }
    void Disable() override { FEWidget::Disable(); }
    void Highlight(const char *package) override;
    void UnHighlight() override;
    // Left and right events at the slider's limit play nothing.
    int FilterSoundEvent(uint32_t message, int event) override;
    int GetSoundScheme() const override { return 1; }
    // The row's own reaction to a change of the slider.
    virtual void SliderChanged() = 0;
    // Sets the slider's range and step and loads the row's setting (when the row is added).
    virtual void InitFromSetting() {}
    // The value the row stores: the slider's own unless the row shows its setting converted.
    virtual float GetValue() const { return Slider.Value; }

    FESlider Slider;
};

enum
{
    FE_TEXT_ENTRY_SIZE = 256,
};

class FETextEntryWidget : public FEOptionWidget
{
  public:
    FETextEntryWidget(uint32_t mode, float x, float y, float nameWidth, float nameHeight, float valueWidth,
                      float valueHeight, float valueX, float valueY, const char *initialText, uint32_t maxLength,
                      bool enabled);
    // BUTTON_PRESSED asks the row's screen to open the text input.
    bool Act(const char *package, uint32_t message) override;
    bool MouseClick(const char *package, float x, float y) override;
    void Show() override;
    void Hide() override;
    void Enable() override;
    void Disable() override;
    void Highlight(const char *package) override;
    void UnHighlight() override;
    int FilterSoundEvent(uint32_t message, int event) override;
    int GetSoundScheme() const override { return 3; }
    FETextEntryWidget *AsTextEntry() override { return this; }

    char Text[FE_TEXT_ENTRY_SIZE] = {};
    char Backup[FE_TEXT_ENTRY_SIZE] = {};
    uint32_t Mode;
    uint32_t MaxLength;
};

class FEDateWidget : public FETextEntryWidget
{
  public:
    FEDateWidget(float x, float y, float nameWidth, float nameHeight, float valueWidth, float valueHeight,
                 float valueX, float valueY, bool enabled);
    bool Act(const char *, uint32_t) override = 0;
    int GetSoundScheme() const override { return 6; }
    FEDateWidget *AsDate() override { return this; }
    // The row's title, shown over the date entry screen.
    virtual const char *GetText() const { return ""; }
    virtual int GetLatestYear() const { return 2015; }
    // Takes the date the date entry screen accepted and shows it.
    virtual void SetDate(int day, int month, int year)
    {
        Day = day;
        Month = month;
        Year = year;
        Refresh();
    }

    int32_t Day = 0, Month = 0, Year = 0;
    const char *ParentPackage = nullptr; // the package of the list that holds the row
};
