#pragma once
// The characters the keyboard types while a run is recorded: the window's character messages
// wait here for the frame's joystick pump, which records them among the frame's events and then
// hands them to the front end; a played-back run takes them from its log at the same point, so
// neither the keyboard nor an input script has to type them again.
#include <cstdint>

enum
{
    TYPED_CHARACTER_QUEUE = 32,
    TYPED_CHARACTER_PORT = 7, // the recorded event port that marks a typed character
};

// Holds a character (1..255) for the next pump; false when it is out of range or the queue is
// full.
bool QueueTypedCharacter(int character);
// Moves up to capacity held characters into out, oldest first; returns how many.
int TakeTypedCharacters(uint8_t *out, int capacity);

// Where the pump hands the characters: the front end's text entry, quit key and unlock codes,
// installed by the program. Nothing by default.
struct TypedCharacterLinks
{
    void (*Deliver)(int character);
};
extern TypedCharacterLinks gTypedCharacterLinks;
