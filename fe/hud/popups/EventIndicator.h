#pragma once
// The free-roam pop-up icon: eight request slots for the events, world-map markers, shops, unread
// career messages and timed notices the player comes near; the most important one is presented
// at a time, opening, holding and closing with its scripts and the front end's sounds.
#include <cstdint>

#include "fe/hud/owner/HUDElement.h"

struct FEObject;
struct Player;

enum : int
{
    POPUP_SLOTS = 8,
    POPUP_KEY_SHOW9 = 9,        // the key of HUDShowPopup9
    POPUP_KEY_MESSAGES = 19,    // unread career messages
    POPUP_KEY_TIMED = 20,       // a timed notice: its value is the seconds it holds
};

enum PopupState : uint8_t
{
    POPUP_FREE = 0,
    POPUP_REQUESTED = 1,
    POPUP_OPENING = 2,
    POPUP_HOLDING = 3,
    POPUP_FINISHED = 4,   // finished, or a message pop-up put aside
    POPUP_CLOSING = 6,
};

// The pop-up objects, known by their name hashes.
enum : uint32_t
{
    POPUP_ICON_HASH = 0x50910822,
    POPUP_FRAME_HASH = 0xA206A0B4,
    POPUP_GLOW_HASH = 0x0A729B1B,
    POPUP_KEY_IMAGE_HASH = 0x3B1B624A,
    POPUP_MESSAGE_HASH = 0x4B9B8F5A,
    POPUP_COUNT_HASH = 0x668C9CD6,
    POPUP_ICON_LIT = 0x6FFF0767,      // the icon's texture while a pop-up opens or holds
    POPUP_ICON_IDLE = 0xEA570722,     // and while none does
};

// A key's priority: 9 and 10 above every other event key, unread messages (19) and then timed
// notices (20) below them; 0 for a key outside 1..20, which takes no part.
int PopupPriority(int key);
// The key image's texture of a key; 0 for keys without one.
uint32_t PopupKeyTexture(int key);

struct PopupSlot
{
    uint8_t State;
    uint8_t Key;
    int32_t Start;   // world ticks (1/4000 s)
    int32_t Value;
};

struct EventIndicator : HUDElement
{
    FEObject *Icon, *Frame, *Glow, *KeyImage, *Message, *Count;
    PopupSlot Slots[POPUP_SLOTS] = {};

    EventIndicator(const char *package, int playerIndex);
    // Asks for a pop-up: a finished one of the key opens again with the new value, one opening or
    // holding is left as it is; a new key takes the first free slot, or is dropped when none is.
    void Show(int key, int value);
    // Closes the first pop-up of the key and frees its slot.
    void Hide(int key);
    void Update(Player *player);

  private:
    void Enter(PopupSlot &slot, uint8_t state);
    void Tick(PopupSlot &slot);
    void Present(PopupSlot &slot);
    void StartOnce(FEObject *object, const char *script);
};

// Watches the career's unread messages and raises or hides the message pop-up by their count.
struct UnreadMessageWatcher
{
    int LastCount = 0;
    EventIndicator *Indicator;

    explicit UnreadMessageWatcher(EventIndicator *indicator) : Indicator(indicator) {}
    void Update(Player *player);
};
