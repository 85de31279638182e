#pragma once
// Typing a line of text straight from the keyboard into one String object of a screen's
// package: the one typed-text record of the run holds the text given at the start and the text
// being typed, filters the typed characters by the entry's mode, and a text-input object ties
// the record to the String that shows it and to the screen that asked for it.
#include <cstdint>

struct FEObject;
class MenuScreen;
class FEngTextInputObject;

enum : uint32_t
{
    FE_MESSAGE_TEXT_ENTRY_DONE = 0xDA5B8712u,
    FE_MESSAGE_TEXT_ENTRY_CANCEL = 0xC9D30688u,
};

enum
{
    FE_TEXT_MODE_FREE = 0,
    FE_TEXT_MODE_FREE_TOO = 3,
    FE_TEXT_MODE_EMAIL = 4,
    FE_TEXT_MODE_PASSWORD = 5, // shown as stars
    FE_TEXT_MODE_NAME = 6,     // may not end empty
    FE_TEXT_MAX = 255,
};

struct FETypedText
{
    char EditText[256];   // the text the entry began with (given back on cancel)
    char TypedText[256];  // the text being typed
    int32_t Length;
    int32_t Mode;
    int32_t KeyCount;     // typed keys since the start
    int32_t MaxLength;    // at most 255
    int32_t Active;       // keys are taken
    FEngTextInputObject *Target;

    // Starts an entry; the maximum is capped at 255 and the text at 255 characters.
    void Start(FEngTextInputObject *target, int mode, const char *text, int maximum);
    // Letters and digits always; e-mail also ".@_"; passwords also " ,.@"; free text also the
    // characters 192 to 255 and the punctuation. Nothing while no entry is active.
    bool IsAllowed(int character) const;
    // Empties both texts.
    void Wipe();
};
extern FETypedText gFETypedText;

// The text-input object of a typed entry: the String that shows the text and the owning screen,
// which keeps it until the entry ends.
class FEngTextInputObject
{
  public:
    explicit FEngTextInputObject(FEObject *string = nullptr, MenuScreen *owner = nullptr);
    virtual ~FEngTextInputObject() {}
    FEngTextInputObject(const FEngTextInputObject &) = delete;
    FEngTextInputObject &operator=(const FEngTextInputObject &) = delete;

    // Messages while the entry is active: the tick redraws the text with a blinking cursor.
    virtual void HandleMessage(uint32_t message, uint32_t parameter);
    // Ends the entry: the owner hears FE_MESSAGE_TEXT_ENTRY_DONE with the String (a name entry
    // refuses to end empty). The object is deleted by its owner on the way.
    virtual void Accept();
    // Gives the starting text back and ends the entry with FE_MESSAGE_TEXT_ENTRY_CANCEL.
    virtual void Cancel();
    // Called as the owner lets the object go (1 when a dialog closed around the entry).
    virtual void Finish(int result) { (void)result; }
    // Writes the typed text into the String (stars for passwords), with the blinking cursor when
    // asked, cut from the left until it fits the String's width.
    void Refresh(bool cursor);

    FEObject *String;
    MenuScreen *Owner;
    int32_t Blink = 0; // 0..89: "|" shows for 0..44

  private:
    void End(uint32_t message);
};
