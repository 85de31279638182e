#pragma once
// The unique reward of a career task ("UI_ChooseUniquePart.fng"): the task's reward parts, either
// visual parts of one slot or performance parts. Highlighting an entry tries it on, accepting it
// asks and fits it; the player may also leave without one. Either way the task is finished and
// the shop closes into the test drive.
#include "customization/CustomizationLinks.h"
#include "customization/shops/ShopOptions.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

enum : uint32_t
{
    UNIQUE_MESSAGE_TAKE = 0xD05FC3A3u,
    UNIQUE_MESSAGE_STAY = 0x1FAB5998u,
    UNIQUE_MESSAGE_LEAVE = 0x34DC1BECu,
    UNIQUE_HEADER_LABEL = 0x9986A6E3u,
    UNIQUE_TEXT_TAKE = 0xF5AC2B2Au,
    UNIQUE_TEXT_LEAVE = 0x20D0D219u,
};

class UniquesBrowser : public IconScrollerMenu
{
  public:
    explicit UniquesBrowser(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;
    void BuildList();

    // The highlighted reward: a performance category (its value) or a part of the slot (its
    // value the slot); null with no entries.
    ShopOption *Current() const { return static_cast<ShopOption *>(Scroller.GetCurrent()); }

    uint8_t leaving = 0;
    uint8_t performanceMode = 0;
    uint8_t dialogUp = 0;
};

MenuScreen *CreateUniquesBrowser(const FEScreenCreateData *data);

// The shop's list for the unique-part menu: the engaged task's reward (performance categories or
// the parts of one slot).
void GetUniqueRewardEntries(const IconScrollerMenu *menu, UniquePartEntries *out);
// The shop's reaction to a reward entry: a press asks whether to take it and dims the row.
void ReactToUniqueReward(const char *package, uint32_t message);
