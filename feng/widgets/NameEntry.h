#pragma once
// The PC name-entry box of the profile and memory-card screens: typing the profile's name into
// the box's String, and putting the screen back when the entry ends.
#include <cstdint>

struct FEObject;
class MenuScreen;

#define NAME_ENTRY_GROUP "PC_NAME_ENTRY"

enum : uint32_t
{
    NAME_ENTRY_STRING = 0x5B9D88B9u,         // the String the name is typed into
    NAME_ENTRY_LABEL_OBJECT = 0xF54CC524u,   // the box's label
    NAME_ENTRY_INITIAL_TEXT = 0x818F0385u,   // the text the entry begins with
    NAME_ENTRY_LABEL_TEXT = 0x3DE4EFF0u,
    NAME_ENTRY_FALLBACK_TEXT = 0xC01A6F63u,  // for either text when the language lacks it
    NAME_ENTRY_PROMPT_LABEL = 0xB19F8B41u,   // the prompt once the entry has ended
    NAME_ENTRY_BUTTON1 = 0xB8A7C6CCu,
    NAME_ENTRY_BUTTON2 = 0xB8A7C6CDu,
};

enum
{
    NAME_ENTRY_MAX_LENGTH = 7,
    NAME_ENTRY_NO_INITIAL_TEXT_LANGUAGE = 8,  // a language whose entry begins empty
};

// Opens the name entry on the screen's package: the hint hides, the box shows with its label,
// the buttons fade out and a name entry (never ending empty) of at most seven characters begins
// with the language's initial text (empty in language 8).
void BeginNameEntry(MenuScreen *screen, FEObject *hint, int language);

// The screens' shared answer to an entry's end (done or cancelled): the name text shows again,
// the box hides and the prompt takes its label. True when the message was one of the two.
bool NameEntryNotify(MenuScreen *screen, uint32_t message, FEObject *nameText, FEObject *prompt);
