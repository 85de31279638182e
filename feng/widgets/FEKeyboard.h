#pragma once
// The on-screen keyboard of "UI_VirtualKeyboard.fng": 13 symbol keys, 34 letter keys laid out
// by the current language (AZERTY for French, QWERTZ for German, QWERTY otherwise) and five
// control keys (delete, done, caps lock, shift, space). It edits the text buffer named in the
// front-end database's keyboard request and answers the calling package with the request's
// accept or cancel message.
#include <cstdint>

#include "feng/screens/MenuScreen.h"

struct FEObject;

enum
{
    FE_KEYBOARD_SYMBOL_KEYS = 13,
    FE_KEYBOARD_LETTER_KEYS = 34,
    FE_KEYBOARD_KEYS = FE_KEYBOARD_SYMBOL_KEYS + FE_KEYBOARD_LETTER_KEYS,
    FE_KEYBOARD_CONTROL_KEYS = 5,
    FE_KEYBOARD_QWERTY = 0,
    FE_KEYBOARD_AZERTY = 1,
    FE_KEYBOARD_QWERTZ = 2,
};

#define FE_KEYBOARD_PACKAGE "UI_VirtualKeyboard.fng"

// Set while the keyboard is up; the real time (1/4000 s ticks) it last opened.
extern uint8_t gFEKeyboardActive;
extern int32_t gFEKeyboardOpenTicks;

// The layout of a language id: 1 French, 2 German, every other id QWERTY.
int FEKeyboardLayoutForLanguage(int language);

class FEKeyboard : public MenuScreen
{
  public:
    // The calling package's name is the push's user data.
    explicit FEKeyboard(const FEScreenCreateData *data);
    ~FEKeyboard() override;

    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    // The character key k types now (0..46: symbols first, then letters); 0 for none.
    int KeyCharacter(int key) const;
    void Insert(int character);
    void Delete();
    void Accept();
    void Cancel();
    // Rewrites every key's text and the display.
    void UpdateKeyTexts();
    void UpdateDisplay();
    void ToggleCaps();
    void ToggleShift();
    // The text being edited.
    const char *Text() const { return Buffer; }

    int32_t Layout = FE_KEYBOARD_QWERTY;
    int32_t Cursor = 0;
    int32_t MaxLength = 64;
    uint8_t InitialSelected = 1;
    uint8_t Shift = 0;
    uint8_t Caps = 0;
    uint8_t Accent = 0;
    FEObject *Display = nullptr;
    FEObject *Keys[FE_KEYBOARD_KEYS] = {};
    FEObject *KeyButtons[FE_KEYBOARD_KEYS] = {};
    FEObject *Controls[FE_KEYBOARD_CONTROL_KEYS] = {};
    FEObject *ControlButtons[FE_KEYBOARD_CONTROL_KEYS] = {};
    char *Buffer = nullptr;
    const char *Caller = nullptr;
    uint32_t AcceptMessage = 0;
    uint32_t CancelMessage = 0;
    int32_t Mode = 0;

  private:
    void Setup();
    void Finish(uint32_t message);
    char OwnBuffer[256] = {};
};

MenuScreen *CreateFEKeyboard(const FEScreenCreateData *data);
