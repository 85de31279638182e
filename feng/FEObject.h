#pragma once
// Front-end objects as the rest of the game places, sizes, colours and labels them: a String
// object's language label, its rectangle in screen-centred coordinates of the 640 x 480 screen,
// its colour, its visibility and the scripts started on it; packages hold their objects in a
// chain, and the engine keeps the current button.

#include <cstdarg>
#include <cstdint>

enum
{
    FE_OBJECT_SCRIPT_LOG = 8,
    FE_OBJECT_TEXT_SIZE = 128,
    FE_OBJECT_STRING = 0,
    FE_OBJECT_IMAGE = 1,
    FE_PACKAGE_INPUT_MASKS = 4,
};

// STAND-IN: the front-end engine's object model (package objects with scripts and render
// records) replaces this record; the operations below keep their names and meaning.
struct FEObject
{
    uint32_t NameHash;
    uint32_t LabelHash;        // String objects: the language label shown
    float Left, Top;           // screen-centred: (0, 0) is the middle of the screen
    float Right, Bottom;
    uint8_t Visible;
    uint8_t Changed;           // set by every operation that changes the object
    uint32_t Colour;           // 0xAARRGGBB
    FEObject *Next;            // the next object of its package
    uint32_t Scripts[FE_OBJECT_SCRIPT_LOG]; // hashes of the scripts started, oldest first
    int32_t ScriptCount;       // scripts started (the log keeps the last eight)
    uint32_t RunningScript;    // the last script started, 0 when none
    uint8_t Type;              // FE_OBJECT_STRING or FE_OBJECT_IMAGE
    char Text[FE_OBJECT_TEXT_SIZE]; // String objects: text printed into them (empty: the label shows)
    uint32_t TextureHash;      // Image objects: the texture shown
    float Rotation;            // degrees
};

// A package as far as its objects go.
struct FEPackage
{
    const char *Name;
    FEObject *FirstObject;
    uint32_t InputMasks[FE_PACKAGE_INPUT_MASKS]; // the pad ports whose input drives the package
};

// Sets the text label of a String object.
void FEngSetLanguageHash(FEObject *object, uint32_t label);
void FEngGetObjectTopLeft(const FEObject *object, float *x, float *y);
void FEngGetObjectBottomRight(const FEObject *object, float *x, float *y);
// Moves the object so that its top left lies at (x, y); its size stays.
void FEngSetObjectTopLeft(FEObject *object, float x, float y);
void FEngShowObject(FEObject *object);
void FEngHideObject(FEObject *object);
// Moves the bottom right to (x, y); the top left stays.
void FEngSetObjectBottomRight(FEObject *object, float x, float y);
void FEngSetObjectRotation(FEObject *object, float degrees);
// Sets the texture an Image object shows.
void FEngSetTextureHash(FEObject *object, uint32_t texture);
// Prints into a String object (the base library's printf, cut to the object's text size).
void FEngPrintfObject(FEObject *object, const char *format, ...);
void FEngVPrintfObject(FEObject *object, const char *format, va_list args);

void FEngGetObjectSize(const FEObject *object, float *width, float *height);
void FEngGetObjectCenter(const FEObject *object, float *x, float *y);
// Moves the object so that its centre lies at (x, y); its size stays.
void FEngSetObjectCenter(FEObject *object, float x, float y);
// Width and height change about the object's centre.
void FEngSetObjectWidth(FEObject *object, float width);
void FEngSetObjectHeight(FEObject *object, float height);
// Left, top, width and height.
void FEngGetObjectBounds(const FEObject *object, float *left, float *top, float *width, float *height);
void FEngSetObjectColor(FEObject *object, uint32_t argb);
uint32_t FEngGetObjectARGB(const FEObject *object);

// Starts a script (by name, hashed upper-case) on an object; without restart a script that is
// already running is left alone.
void FEngSetObjectScript(FEObject *object, const char *script, bool restart);
void FEngSetObjectScriptHash(FEObject *object, uint32_t script, bool restart);
bool FEngIsScriptRunning(const FEObject *object, const char *script);
bool FEngIsScriptRunningHash(const FEObject *object, uint32_t script);
// The number of times a script was started on the object, as far as the log reaches.
int FEngCountScriptStarts(const FEObject *object, const char *script);

// The package's first object after `after` (from the first with null) whose name hash is `hash`;
// null when none.
FEObject *FEngFindObjectAfter(const FEPackage *package, const FEObject *after, uint32_t hash);

// The engine owner as far as the current button and package switches go.
struct cFEng
{
    const char *CurrentPackage;
    uint32_t CurrentButton;
    // The last package switch (from, to, argument) and the number of switches made.
    const char *SwitchedFrom;
    const char *SwitchedTo;
    uint32_t SwitchArgument;
    int32_t SwitchCount;

    // Makes the package's object with the hash the button that has the focus.
    void SetCurrentButton(const char *package, uint32_t objectHash);
    // Replaces a package on the stack by another (the argument goes to the new package).
    void SwitchPackage(const char *from, const char *to, uint32_t argument);
    // Pops a package when it is on the stack.
    void PopPackage(const char *package);
};
extern cFEng TheFEng;

// The front end's pad messages as the menus receive them.
// STAND-IN: the front-end engine's message hashes replace these numbers.
enum FEPadMessage
{
    FE_PAD_UP = 1,
    FE_PAD_DOWN = 2,
    FE_PAD_LEFT = 3,
    FE_PAD_RIGHT = 4,
    FE_PAD_LTRIGGER = 5,
    FE_PAD_RTRIGGER = 6,
};
