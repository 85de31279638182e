#include "fe/hud/popups/EventIndicator.h"

#include "base/WorldTime.h"
#include "fe/hud/owner/HudServices.h"
#include "fe/hud/owner/HudText.h"
#include "feng/FEObject.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"

#include <initializer_list>

namespace
{

// The front end's focus sound, in the pop-up's opening and holding schemes.
const int kPopupSoundEvent = 11;
const int kOpeningScheme = 13, kMessageOpeningScheme = 15, kHoldingScheme = 14;
const uint32_t kMessageFinishedTexture = 0x4B9B8F5A;

int32_t Now() { return gWorldTime.Ticks4000; }
float SecondsSince(int32_t stamp) { return (float)(Now() - stamp) / 4000.0f; }

} // namespace

int PopupPriority(int key)
{
    if (key < 1 || key > 20) return 0;
    if (key == 9 || key == 10) return 3;
    if (key == POPUP_KEY_MESSAGES) return 2;
    if (key == POPUP_KEY_TIMED) return 1;
    return 4;
}

uint32_t PopupKeyTexture(int key)
{
    static const uint32_t kTextures[20] = {0xE9638D3E, 0xAAAB31E9, 0x00119144, 0x2521E5EB, 0x91703AEF,
                                           0x91703AEF, 0x3F6495C5, 0xBF5AC5A9, 0x33B5791A, 0x33B5791A,
                                           0x8244F164, 0xB8038AC0, 0xB802F10E, 0xC56D3032, 0xDC99AAFE,
                                           0x3F40E75F, 0xD1D9D8A4, 0xB0C0DCB5, 0xF95DD41E, 0};
    return key >= 1 && key <= 20 ? kTextures[key - 1] : 0;
}

EventIndicator::EventIndicator(const char *package, int playerIndex)
    : HUDElement(package, playerIndex, HudBitMask(33))
{
    Icon = FEngFindImage(package, POPUP_ICON_HASH);
    Frame = FEngFindImage(package, POPUP_FRAME_HASH);
    Glow = FEngFindImage(package, POPUP_GLOW_HASH);
    KeyImage = FEngFindImage(package, POPUP_KEY_IMAGE_HASH);
    Message = FEngFindImage(package, POPUP_MESSAGE_HASH);
    Count = FEngFindString(package, POPUP_COUNT_HASH);
    for (FEObject *o : {Icon, Frame, Glow, KeyImage, Message}) List(o);
    List(Count);
    List(FEngFindImage(package, 0x99F665F4));
    List(FEngFindImage(package, 0xB996A84C));
}

void EventIndicator::Show(int key, int value)
{
    for (PopupSlot &slot : Slots)
    {
        if (slot.State == POPUP_FREE || slot.Key != key) continue;
        if (slot.State == POPUP_FINISHED)
        {
            slot.Value = value;
            Enter(slot, POPUP_OPENING);
        }
        return;
    }
    for (PopupSlot &slot : Slots)
        if (slot.State == POPUP_FREE)
        {
            slot = PopupSlot{POPUP_REQUESTED, (uint8_t)key, 0, value};
            return;
        }
}

void EventIndicator::Hide(int key)
{
    for (PopupSlot &slot : Slots)
        if (slot.State != POPUP_FREE && slot.Key == key)
        {
            Enter(slot, POPUP_CLOSING);
            Present(slot);
            slot = PopupSlot{};
            return;
        }
}

void EventIndicator::Enter(PopupSlot &slot, uint8_t state)
{
    slot.State = state;
    if (state == POPUP_OPENING) slot.Start = Now();
    if (slot.Key == POPUP_KEY_TIMED) return;
    if (state == POPUP_OPENING)
        FEngPlaySoundEvent(kPopupSoundEvent, slot.Key == POPUP_KEY_MESSAGES ? kMessageOpeningScheme : kOpeningScheme);
    else if (state == POPUP_HOLDING)
        FEngPlaySoundEvent(kPopupSoundEvent, kHoldingScheme);
}

void EventIndicator::StartOnce(FEObject *object, const char *script)
{
    if (object != nullptr && !FEngIsScriptRunning(object, script)) FEngSetObjectScript(object, script, true);
}

void EventIndicator::Tick(PopupSlot &slot)
{
    if (slot.State < POPUP_OPENING) return;
    if (slot.Key == 0)
    {
        slot = PopupSlot{};
        return;
    }
    if (slot.State == POPUP_OPENING)
    {
        const float hold = slot.Key == POPUP_KEY_TIMED ? (float)slot.Value : 1.0f;
        const bool held = slot.Key == POPUP_KEY_MESSAGES && HudEngageEventActive();
        if (!held && SecondsSince(slot.Start) >= hold) Enter(slot, POPUP_HOLDING);
    }
    else if (slot.State == POPUP_HOLDING && SecondsSince(slot.Start) > 4.0f)
        Enter(slot, POPUP_FINISHED);
    Present(slot);
}

void EventIndicator::Present(PopupSlot &slot)
{
    const int key = slot.Key;
    if (key == POPUP_KEY_MESSAGES)
    {
        if (slot.State == POPUP_OPENING || slot.State == POPUP_HOLDING)
        {
            FEngSetTextureHash(Icon, POPUP_ICON_LIT);
            uint32_t texture = 0, tint = 0;
            if (HudNewestSenderIcon(&texture, &tint))
            {
                FEngSetTextureHash(Message, texture);
                FEngSetObjectColor(Message, tint);
            }
            FEngShowObject(Message);
            StartOnce(Message, "animation");
            StartOnce(Count, "Hide");
            StartOnce(Frame, "pulse");
            StartOnce(Icon, "Pulse");
        }
        else if (slot.State == POPUP_FINISHED)
        {
            FEngSetTextureHash(Message, kMessageFinishedTexture);
            FEngSetTextureHash(Icon, POPUP_ICON_IDLE);
            for (FEObject *o : {Message, Count, Frame})
            {
                FEngShowObject(o);
                StartOnce(o, "static");
            }
            StartOnce(Icon, "Init");
            HudPrintText(PlayerIndex, Count, "%s", "");
        }
        else if (slot.State == POPUP_CLOSING)
        {
            FEngSetTextureHash(Icon, POPUP_ICON_IDLE);
            FEngHideObject(Frame);
            StartOnce(Message, "Hide");
            StartOnce(Count, "Hide");
            StartOnce(Icon, "Init");
        }
        return;
    }
    if (key == POPUP_KEY_TIMED)
    {
        if (slot.State == POPUP_OPENING || slot.State == POPUP_HOLDING)
            FEngSetTextureHash(Icon, POPUP_ICON_LIT);
        StartOnce(Icon, slot.State == POPUP_OPENING ? "Pulse" : "Init");
        return;
    }
    // Events, markers, shops and the other free-roam items stay up until hidden or displaced.
    if (slot.State == POPUP_FINISHED) slot.State = POPUP_HOLDING;
    switch (slot.State)
    {
    case POPUP_OPENING:
        FEngSetTextureHash(Icon, POPUP_ICON_LIT);
        FEngSetTextureHash(KeyImage, PopupKeyTexture(key));
        FEngShowObject(KeyImage);
        StartOnce(KeyImage, "pulse");
        StartOnce(KeyImage, "Blink");
        StartOnce(Icon, "Pulse");
        if (key == 17)
        {
            FEngShowObject(Glow);
            StartOnce(Glow, "pulse");
        }
        break;
    case POPUP_HOLDING:
        FEngSetTextureHash(Icon, POPUP_ICON_LIT);
        break;
    case POPUP_CLOSING:
        FEngHideObject(KeyImage);
        FEngHideObject(Glow);
        FEngSetTextureHash(Icon, POPUP_ICON_IDLE);
        for (FEObject *o : {Icon, Glow, KeyImage}) StartOnce(o, "Init");
        break;
    default:
        break;
    }
}

void EventIndicator::Update(Player *)
{
    FEngSetTextureHash(Icon, POPUP_ICON_IDLE);
    for (FEObject *o : {KeyImage, Message, Count, Glow, Frame}) FEngHideObject(o);
    if (!IsOn()) return;
    for (PopupSlot &slot : Slots) Tick(slot);
    PopupSlot *p = nullptr, *q = nullptr;
    for (PopupSlot &slot : Slots)
    {
        if (p == nullptr && (slot.State == POPUP_OPENING || slot.State == POPUP_HOLDING)) p = &slot;
        if (slot.State != POPUP_FREE && (q == nullptr || PopupPriority(slot.Key) > PopupPriority(q->Key))) q = &slot;
    }
    if (p != nullptr)
    {
        if (q != nullptr && PopupPriority(q->Key) > PopupPriority(p->Key))
        {
            if (p->Key == POPUP_KEY_MESSAGES)
            {
                p->State = POPUP_FINISHED;
                Present(*p);
            }
            else
            {
                p->State = POPUP_CLOSING;
                Present(*p);
                *p = PopupSlot{};
            }
            Enter(*q, POPUP_OPENING);
            return;
        }
        Present(*p);
        return;
    }
    if (q == nullptr) return;
    if (q->State != POPUP_FINISHED) Enter(*q, POPUP_OPENING);
    Present(*q);
}

void UnreadMessageWatcher::Update(Player *)
{
    if (Indicator == nullptr) return;
    const int n = HudUnreadMessages();
    if (n > 0 && n > LastCount)
    {
        Indicator->Show(POPUP_KEY_MESSAGES, n);
        LastCount = n;
    }
    else if (n == 0)
    {
        Indicator->Hide(POPUP_KEY_MESSAGES);
        LastCount = 0;
    }
}
