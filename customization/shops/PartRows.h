#pragma once
// The option rows of the performance part lists: a priced row shows a part with its price or
// that it is bought; an empty row shows "NONE". A list of rows is refreshed as a whole, and the
// rows marked purchased run their "Purchased" script. A row's Main shows the part, its Value the
// price.
#include "feng/widgets/FEWidget.h"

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
        : FEOptionWidget(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true), Entry(entry),
          HighlightForm(highlightForm ? 1 : 0)
    {
    }
    // The label object shows the part; the price object shows it installed, owned, its price or,
    // outside the career, its label for sale. Installed and owned rows are marked purchased.
    void Refresh() override;

    const PerformancePart *Entry;
    uint8_t HighlightForm;
    uint8_t Purchased = 0;
};

class EmptyPartRow : public FEOptionWidget
{
  public:
    EmptyPartRow() : FEOptionWidget(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true) {}
    void Refresh() override;
};

void MarkPurchasedRows(PricedPartRow *const *rows, int count);
void RefreshRows(FEWidget *const *rows, int count);
