#pragma once
// The unique reward of a career task ("UI_ChooseUniquePart.fng"): the task's reward parts, either
// visual parts of one slot or performance parts. Highlighting an entry tries it on, accepting it
// asks and fits it; the player may also leave without one. Either way the task is finished and
// the shop closes into the test drive.
#include "feng/widgets/IconOption.h"
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

struct CarPart;

enum : uint32_t
{
    UNIQUE_MESSAGE_TAKE = 0xD05FC3A3u,
    UNIQUE_MESSAGE_STAY = 0x1FAB5998u,
    UNIQUE_MESSAGE_LEAVE = 0x34DC1BECu,
    UNIQUE_HEADER_LABEL = 0x9986A6E3u,
    UNIQUE_TEXT_TAKE = 0xF5AC2B2Au,
    UNIQUE_TEXT_LEAVE = 0x20D0D219u,
};

// A reward entry: a visual part of a slot, or (Performance set) a fixed performance category
// given by its index. Pressing it asks whether to take it.
class UniqueRewardItem : public IconOption
{
  public:
    UniqueRewardItem(uint32_t icon, uint32_t label, int slot, const CarPart *part, int performanceIndex);
    void Act(const char *package, uint32_t message, FEObject *object, uint32_t p1, uint32_t p2) override;

    int32_t Slot;
    const CarPart *Part;
    int32_t PerformanceIndex; // -1 for a visual part
};

class UniquesBrowser : public IconScrollerMenu
{
  public:
    explicit UniquesBrowser(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void UpdateHeaderTexts() override;
    void Setup() override;
    void BuildList();

    UniqueRewardItem *Current() const { return static_cast<UniqueRewardItem *>(Scroller.GetCurrent()); }

    uint8_t leaving = 0;
    uint8_t performanceMode = 0;
    uint8_t dialogUp = 0;
};

MenuScreen *CreateUniquesBrowser(const FEScreenCreateData *data);
