#pragma once
// The option rows of the performance part lists: a priced row shows a part with its price or
// that it is bought; an empty row shows "NONE". A list of rows is refreshed as a whole, and the
// rows marked purchased run their "Purchased" script.
#include "feng/FEWidget.h"

struct PerformancePart;

enum : uint32_t
{
    PART_ROW_INSTALLED_LABEL = 0xED56BE1Fu,
    PART_ROW_OWNED_LABEL = 0x0371711Cu,
    PART_ROW_NOT_CAREER_LABEL = 0x4287206Fu,
};

class PricedPartRow : public FEOptionWidget
{
  public:
    // The highlight form shows a part for sale with "UnHighlight" in place of "Init".
    PricedPartRow(const PerformancePart *entry, bool highlightForm)
        : Entry(entry), HighlightForm(highlightForm ? 1 : 0)
    {
    }
    // The label object shows the part; the price object shows it installed, owned, its price or,
    // outside the career, its label for sale. Installed and owned rows are marked purchased.
    void Refresh() override;

    const PerformancePart *Entry;
    uint8_t HighlightForm;
};

class EmptyPartRow : public FEOptionWidget
{
  public:
    void Refresh() override;
};

void MarkPurchasedRows(FEOptionWidget *const *rows, int count);
void RefreshRows(FEWidget *const *rows, int count);
