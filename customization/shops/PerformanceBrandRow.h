#pragma once
// One row of the performance brand selection: the part's name, the brand shown and its logo
// ("DECAL_ICON_<brand name>" when that texture is loaded, else the missing-icon texture). Left and
// right step through the part's brands, wrapping at both ends; a part of one brand takes no input.
#include "customization/shops/PerformanceBrands.h"
#include "feng/widgets/FEWidget.h"

class PerformanceBrandRow : public FESelectorWidget
{
  public:
    explicit PerformanceBrandRow(const PerformanceBrandChoice &choice);
    // PAD_LEFT: the next brand; PAD_RIGHT: the one before. The arrow blinks and the row redraws.
    // True when the brand changed.
    bool Act(const char *package, uint32_t message) override;
    void Refresh() override;

    PerformanceBrandChoice Choice;
    FEObject *Icon = nullptr;
};
