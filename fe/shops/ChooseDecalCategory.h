#pragma once
// The decal tree of "UI_DecalMain.fng": positions at the top (the windows, doors and quarters),
// their layouts of one or more decals, and the decal places of a layout. A decal place opens the
// decal overlay over the tree; a layout that changes how many decals a position carries asks
// first when decals would go. A car with a wide body offers only the one-decal quarter layouts.
#include "feng/widgets/IconScrollerMenu.h"

#include <cstdint>

enum : uint32_t
{
    DECAL_NODE_TOP = 0,
    DECAL_NODE_LEFT_DOOR = 0x10001u,
    DECAL_NODE_RIGHT_DOOR = 0x10002u,
    DECAL_NODE_LEFT_QUARTER = 0x10003u,
    DECAL_NODE_RIGHT_QUARTER = 0x10004u,
    DECAL_NODE_HOOD = 0x10005u,
    DECAL_NODE_LEFT_QUARTER_ONE = 0x20006u,
    DECAL_NODE_LEFT_QUARTER_TWO = 0x20007u,
    DECAL_NODE_RIGHT_QUARTER_ONE = 0x20008u,
    DECAL_NODE_RIGHT_QUARTER_TWO = 0x20009u,
    DECAL_NODE_HOOD_FOUR = 0x2000Au,
    DECAL_NODE_HOOD_EIGHT = 0x2000Bu,
    DECAL_MESSAGE_LAYOUT_CONFIRMED = 0xD05FC3A3u,
    DECAL_MESSAGE_OVERLAY_CLOSED = 0x9FBBD1D4u,
    DECAL_MESSAGE_CLOSE_OVERLAY = 0x81F0B71Au,
    DECAL_MESSAGE_REMOVE = 0xE75749D4u,
    DECAL_MESSAGE_REMOVE_ASK = 0xC519BFC0u,
    DECAL_LABEL_LAYOUT_CHANGE = 0x10B83327u,
};

class ChooseDecalCategory : public IconScrollerMenu
{
  public:
    explicit ChooseDecalCategory(const FEScreenCreateData *data);
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;
    void Setup() override;

    // An item was accepted.
    void ChooseItem(uint32_t item);
    // The item numbers a node lists, in order (at most eight); returns how many.
    static int GetNodeItems(uint32_t node, uint32_t *items);
    static int Depth(uint32_t node) { return (int)(node >> 16); }
    static bool IsTextureSlot(uint32_t item) { return item >= 97 && item <= 152; }

    IconOption *CurrentItem = nullptr;
    uint32_t Node = DECAL_NODE_TOP;
    uint32_t SavedNode[3] = {};
    uint8_t SavedIndex[3] = {};
    int32_t OverlayState = 2; // 0 open, 1 closing, 2 closed
    const char *OverlayPackage;
    uint8_t Leaving = 0;
    uint8_t Dimmed = 0;
    uint8_t InTransition = 0;
    uint8_t Ready = 0;
    uint8_t OverlayActive = 0;
    uint32_t PendingLayout = 0;

  private:
    void GoDown(uint32_t node);
    void GoUp();
    void ChangeLevel();
    void ApplyLayout(uint32_t layout);
};

MenuScreen *CreateChooseDecalCategory(const FEScreenCreateData *data);
