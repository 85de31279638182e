#pragma once
// The option record of the front end's icon menus: what one menu entry stands for (a value such
// as a slot, a category or a tuning setting), the icon, label and description it shows, its
// locked, enabled and selectable flags, and its reaction to the menu's messages. The shops'
// option classes derive from it and add their own fields.
#include <cstddef>
#include <cstdint>

struct FEObject;

// STAND-IN: the front-end engine's icon option base replaces this class; its fields and React
// keep their meaning.
class IconOption
{
  public:
    IconOption(uint32_t icon, uint32_t label, uint32_t description, int32_t value);
    virtual ~IconOption() {}
    // Options live in the memory pools under an allocation name; a refused allocation makes the
    // new-expression yield null.
    static void *operator new(size_t size, const char *allocationName) noexcept;
    static void operator delete(void *memory);
    static void operator delete(void *memory, const char *allocationName);
    IconOption(const IconOption &) = delete;
    IconOption &operator=(const IconOption &) = delete;

    // A menu message for this option (package, message, object, two parameters); the base
    // option does nothing.
    virtual void React(const char *package, uint32_t message, FEObject *object, uint32_t param1, uint32_t param2);

    uint32_t ScrollerWords[3]; // kept by the scroller while the option is shown
    void *ScrollerItem;
    uint8_t Shown;             // 1
    uint8_t Locked;
    uint8_t Marked;            // set by some options only
    uint32_t IconHash;         // texture of the icon
    uint32_t LabelHash;        // language label
    uint32_t DescriptionHash;  // 0: none
    float Factors[4];          // scale or colour factors, 1.0
    uint8_t Enabled;           // 1
    uint8_t Selectable;
    int32_t Value;
};
