#pragma once
// A horizontal bar of front-end images that shows a value between a minimum and a maximum and
// steps it with the left and right pads. The comparison slider shows a value against a reference,
// the range slider a value inside an allowed range.
#include <cstdint>

struct FEObject;

// What a slider binds to: the package (null keeps the current one), the object names (null skips
// one), and the numbers.
struct FESliderDesc
{
    const char *Package = nullptr;
    const char *Backing = nullptr;
    const char *Handle = nullptr;
    const char *ValueText = nullptr;
    const char *Fill = nullptr;
    const char *EndCap = nullptr;
    const char *Sixth = nullptr;
    float Minimum = 0.0f;
    float Maximum = 1.0f;
    float Value = 0.0f;
    float Step = 0.1f;
    float Margin = 46.0f;
};

class FESlider
{
  public:
    explicit FESlider(float margin = 46.0f);
    virtual ~FESlider() {}

    // PAD_LEFT / PAD_RIGHT step the value; true when it moved. The drawing follows in any case.
    virtual bool Step(uint32_t message);
    virtual void Bind(const FESliderDesc &desc, bool vertical);
    virtual void Show(bool show);
    virtual void Highlight();
    virtual void UnHighlight();
    virtual void Update();
    virtual void DrawVertical();
    virtual void DrawHorizontal();

    // Keeps the old value as the previous one; the new one clamped to the maximum, then to the
    // minimum.
    void SetValue(float value);
    // The value's place between the minimum (0) and the maximum (1); a zero range counts as 1.
    float GetFraction() const;

    uint8_t Vertical = 0;
    const char *PackageName = "";
    FEObject *Backing = nullptr;
    FEObject *Handle = nullptr;
    FEObject *ValueText = nullptr;
    FEObject *Fill = nullptr;
    FEObject *EndCap = nullptr;
    FEObject *Sixth = nullptr;
    float Maximum = 1.0f;
    float Minimum = 0.0f;
    float Previous = 0.0f;
    float Value = 0.0f;
    float Initial = 0.0f;
    float StepSize = 0.1f;
    float TrackLength = 0.0f;
    float Margin;

  protected:
    bool StepWithin(uint32_t message, float low, float high);
    void RunScriptOnAll(const char *script);
};

// A value against a reference: the difference shows as its own image.
class FECompareSlider : public FESlider
{
  public:
    using FESlider::FESlider;
    void Show(bool show) override;
    void Update() override;

    FEObject *Difference = nullptr;
    float Reference = 0.0f;
};

// A value inside an allowed range [Lower, Upper] of the bar.
class FERangeSlider : public FESlider
{
  public:
    using FESlider::FESlider;
    bool Step(uint32_t message) override;
    void Show(bool show) override;
    void Update() override;

    FEObject *Difference = nullptr;
    float Upper = 1.0f;
    float Lower = 0.0f;
};
