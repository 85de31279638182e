#pragma once
// One choice of an icon menu and at the same time the icon scroller's item: the icon it shows,
// its place along the strip, its colour and size when it was added, the header labels shown
// while it is current, its disabled, locked, pulse and show-button bytes, and the act it runs
// when the player accepts it. Concrete options supply the act; screens that derive options
// keep their own meaning in the spare words, bytes and factors.
#include <cstddef>
#include <cstdint>

#include "base/bList.h"

struct FEObject;

class IconOption : public bNode
{
  public:
    // Icon texture hash, title label, description label (0: none) and the deriving screen's
    // value.
    IconOption(uint32_t icon, uint32_t label, uint32_t description, int32_t value = 0);
    virtual ~IconOption() {}
    // Options live in the memory pools under an allocation name; a refused allocation makes the
    // new-expression yield null.
    static void *operator new(size_t size, const char *allocationName) noexcept;
    static void operator delete(void *memory);
    static void operator delete(void *memory, const char *allocationName);
    IconOption(const IconOption &) = delete;
    IconOption &operator=(const IconOption &) = delete;

    // The option's action for a menu message (package, message, object, two parameters).
    virtual void Act(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2) = 0;

    IconOption *NextOption() const { return static_cast<IconOption *>(Next); }
    IconOption *PrevOption() const { return static_cast<IconOption *>(Prev); }

    uint32_t IconHash;        // texture given to the icon object
    FEObject *Icon = nullptr; // the template Image that shows the option
    float OffsetX = 0.0f;     // place along the strip
    float OffsetY = 0.0f;
    uint32_t Colour = 0xFFFFFFFFu; // its alpha is the base of the fading
    uint8_t Disabled = 0;
    uint8_t Pulse = 1;
    uint8_t Locked = 0;
    uint8_t ShowButton = 0;
    float StoredWidth = 0.0f; // icon size when the option was added
    float StoredHeight = 0.0f;
    float StoredCentreX = 0.0f; // icon centre when the option was added
    float StoredCentreY = 0.0f;
    uint32_t LabelHash;       // title label
    uint32_t DescriptionHash; // 0: none
    float Factors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t Shown = 1;
    uint8_t ActAtOnce = 0;    // accept acts at once instead of after the screen's exit

    // Kept for the screens that derive options.
    uint32_t ScrollerWords[3] = {};
    void *ScrollerItem = nullptr;
    uint8_t Marked = 0;
    uint8_t Selectable = 0;
    uint8_t Enabled = 1;
    int32_t Value;
};
