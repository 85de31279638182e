#pragma once
// The flat functions through which screens and widgets reach packages and objects: hashing,
// finding packages and objects, showing and hiding, texts, labels, textures, scripts, colours,
// geometry and the mouse. Every function tolerates a missing engine, a missing package and a null
// object: it does nothing and answers null, 0 or false.
//
// Older operations on objects (show, hide, top-left, centre, scripts...) are declared in
// feng/FEObject.h; their bodies live with these.
#include <cstdarg>
#include <cstdint>

#include "feng/FEObject.h"

// Colours: four signed channels in the order blue, green, red, alpha.
struct FEColor
{
    int32_t b = 0, g = 0, r = 0, a = 0;

    // 0xAARRGGBB.
    static FEColor FromARGB(uint32_t argb);
    // Each colour channel clamped to 0-255; alpha above 255 gives 255, a negative alpha 0.
    uint32_t ToARGB() const;
    FEColor operator-(const FEColor &o) const { return {b - o.b, g - o.g, r - o.r, a - o.a}; }
};

// Formats into a 256-byte buffer and hashes with FEHashUpper (FEHashFormat, base/FEHashFormat.h,
// hashes with case kept).
uint32_t FEHashUpperFormat(const char *format, ...);
// Formats into the buffer, never beyond its size; the length written (cut when it did not fit).
int FEngSPrintf(char *buffer, int size, const char *format, ...);
// The part of the path after its last '/' or '\' and before its last '.', cut to the size.
void FEngStripFileName(char *destination, int size, const char *path);
// True when the low byte, as a signed byte, is '0' to '9'.
bool FEngIsDigit(int character);

// Colours of objects.
void FEngGetObjectColor(FEColor *out, const FEObject *object);
void FEngSetObjectColorRGBA(FEObject *object, const FEColor &colour);

// Packages.
// A package by name: while screens are being created (or without the engine) the package of the
// name's loaded package file, else the active package of that name, then the kept one; null when
// none.
FEPackage *FEngFindPackage(const char *name);
// The four input-mask words of a loaded package; false (nothing set) when it is not loaded.
bool FEngSetPackageInputMasks(const char *package, uint32_t mask);
FEPackage *FEngGetFirstActivePackage();
// Walking the active packages, those whose name hash is listed are skipped; the last package with
// a non-zero controlling mask, else the last package; null when none.
const char *FEngGetTopControllingPackage(const uint32_t *skipHashes, int count);
void FEngSetPackageControlMask(const char *package, uint32_t mask);
// The render gate of the package's file.
void FEngSetPackageVisible(const char *package, bool visible);
FEObject *FEngGetCurrentButton(const char *package);
// The last button of the package with the hash (with the object's hash) takes the focus.
void FEngSetCurrentButton(const char *package, uint32_t objectHash);
void FEngSetCurrentButtonObject(const char *package, const FEObject *object);
// When the button is the package's current one, the package has none from now on and the button
// hears that it lost the focus (BUTTON_UNHIGHLIGHT): a menu whose rows are no buttons of its
// package takes the focus back from its done button.
void FEngLeaveCurrentButton(const char *package, const FEObject *button);
// The last button of the package with the hash: enable 1 clears its disabled flag, any other
// value sets it.
void FEngSetButtonEnabled(const char *package, uint32_t objectHash, int enable);

// Objects.
// The first object of a loaded package with the name hash; null when none.
FEObject *FEngFindObject(const char *package, uint32_t objectHash);
// The same, but only an Image object.
FEObject *FEngFindImage(const char *package, uint32_t objectHash);
// The engine's own search: the first object with the hash in the packages of the loaded package
// files, through their groups; null when none.
FEObject *FEngFindObjectAnywhere(uint32_t objectHash);
FEObject *FEngFindString(const char *package, uint32_t objectHash);
FEObject *FEngFindObjectByName(const char *package, const char *name);
FEObject *FEngFindStringByName(const char *package, const char *name);
FEObject *FEngFindImageByName(const char *package, const char *name);
void FEngShowAllObjects(const char *package, bool show);
bool FEngIsObjectVisible(const FEObject *object);
uint32_t FEngGetTextureHash(const FEObject *object);
// Called by FEngSetLanguageHash with the object and the new label.
extern void (*gFEngTextChangeHook)(FEObject *object, uint32_t label);
// Called by FEngSetObjectScriptHash with the object and the script each time one starts (made
// current, or restarted).
extern void (*gFEngScriptStartHook)(FEObject *object, uint32_t script);
void FEngSetMovieName(FEObject *object, const char *name);
void FEngSetObjectText(FEObject *object, const uint16_t *text);
void FEngSetText(const char *package, uint32_t objectHash, const uint16_t *text);
// Prints into a String object of a package.
void FEngPrintf(const char *package, uint32_t objectHash, const char *format, ...);
void FEngPrintfByName(const char *package, const char *name, const char *format, ...);
void FEngShow(const char *package, uint32_t objectHash);
void FEngHide(const char *package, uint32_t objectHash);
void FEngShowByName(const char *package, const char *name);
void FEngHideByName(const char *package, const char *name);
void FEngSetImageTexture(const char *package, const char *name, uint32_t texture);
void FEngSetImageTextureHash(const char *package, uint32_t objectHash, uint32_t texture);
void FEngSetStringLabel(const char *package, uint32_t objectHash, uint32_t label);
void FEngSetStringLabelByName(const char *package, const char *name, uint32_t label);
void FEngSetMovieNameByHash(const char *package, uint32_t objectHash, const char *name);
void FEngSetObjectX(FEObject *object, float x);
void FEngSetObjectSize(FEObject *object, float width, float height);
void FEngSetObjectScaleX(FEObject *object, float scale);
void FEngSetObjectScaleY(FEObject *object, float scale);
void FEngSetPositionByName(const char *package, const char *name, const float *position);
// String rectangle: false (outputs untouched) when the text cannot be measured.
bool FEngGetStringRect(const FEObject *string, float *x, float *y, float *width, float *height);
// Bounds as left, top, right, bottom; false when the object has none.
bool FEngGetObjectRect(const FEObject *object, float *left, float *top, float *right, float *bottom);

// The widest line and the text height of a String's shown text, before its Size scales them;
// false when the text cannot be measured (no font). By default the text layout measures in the
// String's font; tests may put their own measure here.
typedef bool (*FEngStringMeasure)(const FEObject *string, float *width, float *height);
extern FEngStringMeasure gFEngStringMeasure;
// The width and height of a texture; the render side installs it (scaling images needs it).
extern bool (*gFEngTextureSize)(uint32_t texture, float *width, float *height);

// The numbers a date field shows in its String.
struct FEngDateRecord
{
    FEObject *String = nullptr;
    int32_t Day = 0, Month = 0, Year = 0;
};
// Stores the three numbers and prints them, month first.
void FEngSetStringDate(FEngDateRecord *date, int day, int month, int year);
// Prints "month/day/year" into the record's String.
void FEngPrintfStringDate(const FEngDateRecord *date);

// Scripts.
void FEngSetScript(const char *package, uint32_t objectHash, const char *script, bool restart);
void FEngSetScriptHash(const char *package, uint32_t objectHash, uint32_t script, bool restart);
bool FEngIsScriptRunningHash(const char *package, uint32_t objectHash, uint32_t script);
void FEngSetScriptByName(const char *package, const char *object, const char *script, bool restart);
// The script of that name is current and its time has not passed its length.
bool FEngIsObjectScriptRunning(const FEObject *object, const char *script);
bool FEngIsScriptRunning(const char *package, uint32_t objectHash, const char *script);
// The object's script of that name has a time at or beyond its length.
bool FEngIsObjectScriptDone(const FEObject *object, const char *script);

// Mouse, in front-end coordinates (pixels of the 640 x 480 screen minus (320, 240)). The program's
// window layer fills this record from the system mouse once a frame; the next front-end tick
// announces its news to the screens and then clears the frame's clicks, wheel and news.
struct FEngMouseState
{
    int32_t X = 0, Y = 0;    // pixels of the 640 x 480 screen
    int32_t Wheel = 0;       // wheel movement of the frame
    uint8_t Held[2] = {};    // left, right as the hardware reports them (readers apply the swap)
    uint8_t Clicked[2] = {}; // went down this frame
    uint8_t News = 0;        // moved, wheel turned or a button changed this frame
    int32_t MoveX = 0, MoveY = 0; // the pointer's movement this frame (pixels)
    uint8_t DragHeld = 0;         // the primary button (after the system's swap) is held: a drag
    uint8_t DragReleased = 0;     // the primary button went up this frame: the drag ends
};
extern FEngMouseState gFEngMouse;
void FEngGetMousePos(float *x, float *y);
float FEngGetMouseWheel();
bool FEPointInRect(float x, float y, const float *corner, const float *size);
bool FEngIsMouseClickInRect(const float *corner, const float *size);
bool FEngIsPointInObject(float x, float y, const FEObject *object);
bool FEngIsMouseDownOver(const FEObject *object);
bool FEngIsMouseClickOver(const FEObject *object);

// Keeps the path when the file opens; else tries the install drive ("D:\" and the path) and
// writes that back when it opens. False when neither opens.
bool FEngFileFindOnInstallDrive(char *path, int size);
// Territories 4 and 12, or 5 and 2 with a language other than the first.
bool FEngTerritoryTest();

// Other.
extern uint8_t gFEMessengerFlags;
void FEngSetMessengerFlag(int bit, bool on);
void FEngUpdateNow();
