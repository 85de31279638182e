#pragma once
// The icon scroller: a strip of icon options that slides along one axis. The current icon sits
// at the strip's centre at full size, the others are drawn smaller and fade towards the window's
// ends; stepping moves the current option (clamped or wrapping, skipping disabled options) and
// the strip eases to it. Items are template Images of a package named with a prefix and a
// number ("option_1", "option_2" ...); the lock and button objects show the current option's
// state.
#include <cstdint>

#include "base/CubicBlend.h"
#include "base/bList.h"
#include "feng/widgets/FEScrollBar.h"

struct FEObject;
class IconOption;

// Real time (1/4000 s ticks) of the last step of any icon scroller; other screens read it.
extern int32_t gFEIconScrollerLastMove;

class FEIconScroller
{
  public:
    FEIconScroller() = default;
    ~FEIconScroller();
    FEIconScroller(const FEIconScroller &) = delete;
    FEIconScroller &operator=(const FEIconScroller &) = delete;

    // Binds the scroller to its package's template, lock and button objects (null names bind
    // none); the strip's centre is the template's centre, and the template is hidden.
    void Init(const char *package, const char *templateName, const char *lockName, const char *buttonName,
              const char *prefix, float window);

    // Adds an option on the next template Image ("<prefix><n>"). Without one the option is
    // destroyed and false returned. The first option becomes current.
    bool AddOption(IconOption *option);
    // Puts every icon back where it was when its option was added (its size and its centre) and
    // frees the options.
    void RemoveAll();

    // Moves the current option one step (-1 or +1): clamped at the ends, or wrapping with Wrap
    // set; disabled options are skipped unless they may be current. False when nothing moved.
    bool Step(int direction);
    bool StepWrap(int direction);
    // One step forward or back, wrapping when the scroller wraps.
    bool StepNext() { return StepFrom(1, Wrap != 0); }
    bool StepPrevious() { return StepFrom(-1, Wrap != 0); }
    // Makes an option current; refused (false) for a disabled option that may not be current.
    bool SetCurrent(IconOption *option);

    IconOption *First() const;
    IconOption *Last() const;
    IconOption *GetCurrent() const { return Current; }
    int Count() const { return Items.CountElements(); }
    int GetCurrentIndex() const { return CurrentIndex; }
    // 1-based; -1 when absent.
    int IndexOf(const IconOption *option) const;
    IconOption *ItemAt(int index) const; // 1-based; null when absent
    IconOption *FindByIcon(const FEObject *icon) const;
    bool IsAtFirst() const;
    bool IsAtLast() const;

    // Gives every icon its option's stored colour and stops the fading.
    void RestoreColours();
    // Starts the fading again and lays every option out.
    void UndimAll();
    // Shows or hides every object of the package named like the template.
    void SetVisible(bool on);

    // The per-frame update: after a step the strip's target moves to the current option and the
    // arrows follow; then the indicators, the layout, the pulse and the easing by dt seconds.
    void Update(float dt);
    // Places every icon at the eased offset (hiding those outside the window, fading those near
    // its ends).
    void Layout();
    // The fading of an axis position: 0 outside the window, rising over `fade` units from its
    // start, falling over the last `fade` units, 1 between.
    float EdgeFalloff(float axis, float fade) const;
    float EasedOffset() const { return Eased.Position; }

    bList Items;
    IconOption *Current = nullptr;
    FEObject *Template = nullptr;
    FEObject *Lock = nullptr;
    FEObject *Button = nullptr;
    FEScrollBar ScrollBar;   // bound to the package's "ScrollBar" objects
    const char *PackageName = nullptr;
    const char *Prefix = nullptr;
    int32_t NextTemplate = 1;
    float Spacing = 40.0f;
    uint8_t Horizontal = 1;
    uint8_t Moved = 0;
    uint8_t FadeFlag = 1;             // 0 while dimmed
    uint8_t DimmedDone = 0;           // the menu's dimming has ended
    uint8_t Wrap = 0;
    uint8_t AllowDisabledCurrent = 0;
    uint8_t InputOn = 1;
    int32_t LastDirection = 0;
    CubicBlend Eased;
    float Speed = 0.3f;               // seconds of a move's easing
    float ScaleFactors[2] = {1.0f, 1.0f};
    int32_t AlignMode = 1;
    int32_t CurrentIndex = 0;         // 1-based; 0 without options
    float Window = 480.0f;
    float CentreX = 0.0f, CentreY = 0.0f;
    float RunningOffset = 0.0f;
    float PulsePhase = 0.0f;          // 0..2, a triangle wave

  private:
    bool StepFrom(int direction, bool wrap);
    void ShowIndicators();
    void UpdateArrows();
    void Pulse();
};
