/*
 * Lets screens find packages and objects and change their visibility, text, texture, colour,
 * script and geometry. Calls by name hash it with FEHashUpper, calls by hash resolve it with
 * FEngFindPackage and FEngFindObject, and the form that takes an object does the work; a failed
 * lookup generally ends as a null object, which that form ignores. Geometry rests on the Position
 * and Size properties plus gFEngStringMeasure for text, and the mouse tests rest on
 * FEngGetObjectRect. The hooks for text changes, script starts and texture sizes are plain global
 * pointers that stay null until something installs them.
 */
#include "feng/screens/FEngFunctions.h"

#include <cmath>
#include <cstring>

#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "base/bString.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEScript.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/text/FETextLayout.h"
#include "feng/text/LocalisedText.h"
#include "feng/screens/FEScreenLinks.h"
#include "base/files/bFile.h"
#include "feng/screens/FEFormat.h"
#include "platform/WindowInput.h"

// These types have their Position at their centre and a width and height as their Size, while a
// String's Size is a scale on its measured text. The geometry functions below branch on this
// difference.
static bool ImageLike(const FEObject *o)
{
    return o->Type == FE_OBJECT_IMAGE || o->Type == FE_OBJECT_MOVIE || o->Type == FE_OBJECT_CBV_IMAGE;
}

// ---- Hashes and text -------------------------------------------------------------------------

FEColor FEColor::FromARGB(uint32_t argb)
{
    // Alpha is the top byte and blue the lowest: 0x80FF4020 gives a 128, r 255, g 64 and b 32.
    FEColor c;
    c.b = (int32_t)(argb & 0xFF);
    c.g = (int32_t)((argb >> 8) & 0xFF);
    c.r = (int32_t)((argb >> 16) & 0xFF);
    c.a = (int32_t)(argb >> 24);
    return c;
}

// Channels are signed ints and may lie outside a byte. Without the clamp 300 (0x12C) would spill
// its high bit into the neighbouring channel once shifted; with it the channel becomes 255.
static uint32_t Clamp255(int32_t v)
{
    return v < 0 ? 0u : v > 255 ? 255u : (uint32_t)v;
}

uint32_t FEColor::ToARGB() const
{
    return Clamp255(a) << 24 | Clamp255(r) << 16 | Clamp255(g) << 8 | Clamp255(b);
}

uint32_t FEHashUpperFormat(const char *format, ...)
{
    // The formatted name has to fit in 255 characters and a terminator for its hash to match the
    // full name.
    char buffer[256];
    va_list args;
    va_start(args, format);
    bVSNPrintf(buffer, sizeof(buffer), format != nullptr ? format : "", args);
    va_end(args);
    return FEHashUpper(buffer);
}

int FEngSPrintf(char *buffer, int size, const char *format, ...)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    va_list args;
    va_start(args, format);
    bVSNPrintf(buffer, size, format != nullptr ? format : "", args);
    va_end(args);
    // The length is taken from the buffer, so it is what was stored and not what the whole text
    // would have needed.
    return (int)std::strlen(buffer);
}

void FEngStripFileName(char *destination, int size, const char *path)
{
    if (destination == nullptr || size <= 0)
        return;
    destination[0] = 0;
    if (path == nullptr)
        return;
    const char *start = path;
    for (const char *c = path; *c; c++)
        if (*c == '/' || *c == '\\')
            start = c + 1;
    // The dot is looked for after the last separator, so a dot in a folder name does not count,
    // and only the last one cuts: "ui.v/Main.old.fng" gives "Main.old". A name that begins with
    // its only dot gives an empty string.
    const char *dot = std::strrchr(start, '.');
    int n = dot != nullptr ? (int)(dot - start) : (int)std::strlen(start);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(destination, start, n);
    destination[n] = 0;
}

bool FEngIsDigit(int character)
{
    // Only the low byte is tested, so 0x131 counts as '1'. Bytes from 0x80 up turn negative in the
    // cast and fail the range test.
    const int8_t c = (int8_t)(character & 0xFF);
    return c >= '0' && c <= '9';
}

// ---- Colours ---------------------------------------------------------------------------------

void FEngGetObjectColor(FEColor *out, const FEObject *object)
{
    if (out == nullptr)
        return;
    *out = FEColor();
    // The default colour has already been written, so a null object or one without a colour
    // property still leaves a defined result.
    if (object == nullptr)
        return;
    if (const int32_t *c = object->PropInts(FE_PROP_COLOR, 4))
        *out = {c[0], c[1], c[2], c[3]};
}

void FEngSetObjectColorRGBA(FEObject *object, const FEColor &colour)
{
    if (object == nullptr)
        return;
    // FESetColor takes the channels from blue to alpha, the reverse of the order in which an ARGB
    // value is written.
    const int32_t bgra[4] = {colour.b, colour.g, colour.r, colour.a};
    FESetColor(object, bgra, false);
}

void FEngSetObjectColor(FEObject *object, uint32_t argb)
{
    FEngSetObjectColorRGBA(object, FEColor::FromARGB(argb));
}

uint32_t FEngGetObjectARGB(const FEObject *object)
{
    if (object == nullptr)
        return 0;
    FEColor c;
    FEngGetObjectColor(&c, object);
    return c.ToARGB();
}

// ---- Packages --------------------------------------------------------------------------------

FEPackage *FEngFindPackage(const char *name)
{
    if (name == nullptr)
        return nullptr;
    FEPackage *found = nullptr;
    // The list of package data answers while there is no engine or a screen is under construction.
    // Otherwise the engine's active packages are asked first and the kept ones after them, so an
    // active package wins over a kept one of the same name.
    if (gFEngine == nullptr || FEngScreensUnderConstruction() > 0)
    {
        const FEPackageData *d = FEPackageList::FindByName(name);
        found = d != nullptr ? d->Package : nullptr;
    }
    else
    {
        found = gFEngine->FindActive(name);
        for (FEPackage *p = gFEngine->FirstKept; found == nullptr && p != nullptr; p = p->Next)
            if (FEngIsSamePackageName(p->Name, name))
                found = p;
    }
    return found;
}

FEObject *FEngFindObjectAnywhere(uint32_t objectHash)
{
    for (FEPackageData *d = FEPackageList::First(); d != nullptr; d = d->Next)
    {
        // An entry of the list may have no built package and is then skipped. With the same hash
        // in several packages, the first in list order wins.
        FEObject *object = d->Package != nullptr ? FEFindObject(d->Package, objectHash) : nullptr;
        if (object != nullptr)
            return object;
    }
    return nullptr;
}

FEPackage *FEngGetFirstActivePackage()
{
    return gFEngine != nullptr ? gFEngine->FirstActive : nullptr;
}

const char *FEngGetTopControllingPackage(const uint32_t *skipHashes, int count)
{
    if (gFEngine == nullptr)
        return nullptr;
    // The walk runs to the end of the active list, so later packages replace earlier ones. With A
    // and B having a non-zero first mask and C a zero one, in that order, the answer is B; if all
    // three were zero it would be C. The returned name belongs to the package, so it should not be
    // kept longer than the package lives.
    const FEPackage *withMask = nullptr;
    const FEPackage *last = nullptr;
    for (const FEPackage *p = gFEngine->FirstActive; p != nullptr; p = p->Next)
    {
        bool skip = false;
        for (int i = 0; i < count && skipHashes != nullptr; i++)
            skip = skip || skipHashes[i] == FEHashUpper(p->Name);
        if (skip)
            continue;
        last = p;
        if (p->InputMasks[0] != 0)
            withMask = p;
    }
    const FEPackage *top = withMask != nullptr ? withMask : last;
    return top != nullptr ? top->Name : nullptr;
}

void FEPackage::SetControlMasks(uint32_t mask)
{
    // All words get the same mask. FEngGetTopControllingPackage looks at the first one, so a mask
    // of 0 also makes it prefer another package that has a mask.
    for (uint32_t &word : InputMasks)
        word = mask;
}

void FEPackage::SetOption0(bool on)
{
    Options[0] = on ? 1 : 0;
}

void FEngSetPackageControlMask(const char *package, uint32_t mask)
{
    if (FEPackage *p = FEngFindPackage(package))
        p->SetControlMasks(mask);
}

bool FEngSetPackageInputMasks(const char *package, uint32_t mask)
{
    FEPackage *p = FEngFindPackage(package);
    if (p == nullptr)
        return false;
    p->SetControlMasks(mask);
    return true;
}

void FEngSetPackageVisible(const char *package, bool visible)
{
    // This switches the drawing of the package as a whole and leaves the hidden flags of its
    // objects as they are, so FEngIsObjectVisible is not affected.
    if (FEPackageData *d = package != nullptr ? FEPackageList::FindByName(package) : nullptr)
        d->RenderEnable = visible ? 1 : 0;
}

FEObject *FEngGetCurrentButton(const char *package)
{
    const FEPackage *p = FEngFindPackage(package);
    return p != nullptr ? p->CurrentButton : nullptr;
}

void FEngSetCurrentButton(const char *package, uint32_t objectHash)
{
    TheFEng.SetCurrentButton(package, objectHash);
}

void FEngSetCurrentButtonObject(const char *package, const FEObject *object)
{
    if (object != nullptr)
        TheFEng.SetCurrentButton(package, object->NameHash);
}

void FEngLeaveCurrentButton(const char *package, const FEObject *button)
{
    FEPackage *p = FEngFindPackage(package);
    // The button is cleared only while it is still the current one, so a late call for a button
    // already left does not drop the new selection.
    if (p != nullptr && button != nullptr && p->CurrentButton == button && gFEngine != nullptr)
        gFEngine->SetCurrentButton(p, nullptr, true);
}

void FEngSetButtonEnabled(const char *package, uint32_t objectHash, int enable)
{
    const FEPackage *p = FEngFindPackage(package);
    if (p == nullptr || p->Buttons == nullptr)
        return;
    // The search goes backwards and stops at the first match, so of several buttons with the same
    // hash only the last in the array changes. Exactly 1 enables; any other value disables.
    for (uint32_t i = p->ButtonCount; i-- > 0;)
    {
        FEObject *button = p->Buttons[i];
        if (button == nullptr || button->NameHash != objectHash)
            continue;
        if (enable == 1)
            button->Flags &= ~FE_OBJ_BUTTON_DISABLED;
        else
            button->Flags |= FE_OBJ_BUTTON_DISABLED;
        return;
    }
}

// ---- Objects ---------------------------------------------------------------------------------

FEObject *FEngine::FindObject(uint32_t hash, const char *packageName) const
{
    for (const FEPackage *p = FirstActive; p != nullptr; p = p->Next)
    {
        if (packageName != nullptr && !FEngIsSamePackageName(p->Name, packageName))
            continue;
        if (FEObject *o = FEFindObject(p, hash))
            return o;
        // With a name given, only the first active package of that name is searched; with none,
        // the loop goes on through all active packages until one has the hash.
        if (packageName != nullptr)
            return nullptr;
    }
    return nullptr;
}

// The package's first object with the hash, searched depth first.
static FEObject *FindIn(const FEPackage *package, uint32_t hash)
{
    return package != nullptr ? FEFindObject(package, hash) : nullptr;
}

FEObject *FEngFindObject(const char *package, uint32_t objectHash)
{
    if (FEObject *o = FindIn(FEngFindPackage(package), objectHash))
        return o;
    // An object missing from the named package, or a package that was not found, falls back to all
    // active packages. The result may therefore belong to another package, so hashes that are not
    // unique across screens need care.
    return gFEngine != nullptr ? gFEngine->FindObject(objectHash, nullptr) : nullptr;
}

static FEObject *FindOfType(const char *package, uint32_t objectHash, uint32_t type)
{
    FEObject *o = FEngFindObject(package, objectHash);
    // The type is tested after the lookup and the search does not go on, so an object of another
    // type that has the hash and is found first gives null.
    return o != nullptr && o->Type == type ? o : nullptr;
}

FEObject *FEngFindString(const char *package, uint32_t objectHash)
{
    return FindOfType(package, objectHash, FE_OBJECT_STRING);
}

FEObject *FEngFindImage(const char *package, uint32_t objectHash)
{
    return FindOfType(package, objectHash, FE_OBJECT_IMAGE);
}

FEObject *FEngFindObjectByName(const char *package, const char *name)
{
    return FEngFindObject(package, FEHashUpper(name));
}

FEObject *FEngFindStringByName(const char *package, const char *name)
{
    return FEngFindString(package, FEHashUpper(name));
}

FEObject *FEngFindImageByName(const char *package, const char *name)
{
    return FEngFindImage(package, FEHashUpper(name));
}

void FEngShowObject(FEObject *object)
{
    if (object == nullptr)
        return;
    // An object that is already shown is not marked dirty again, unless gFERedrawAll asks for it.
    if ((object->Flags & FE_OBJ_HIDDEN) || gFERedrawAll)
    {
        object->Flags &= ~FE_OBJ_HIDDEN;
        object->Flags |= FE_OBJ_DIRTY;
    }
    // Showing a group clears the flag on everything below it, including children that were hidden
    // one by one. A screen that wants some of them hidden has to hide them again afterwards. The
    // count and the null test both bound the walk of the child list.
    if (object->Type == FE_OBJECT_GROUP)
    {
        FEObject *child = object->FirstChild;
        for (uint32_t i = 0; i < object->ChildCount && child != nullptr; i++, child = child->Next)
            FEngShowObject(child);
    }
}

void FEngHideObject(FEObject *object)
{
    if (object == nullptr)
        return;
    if (!(object->Flags & FE_OBJ_HIDDEN) || gFERedrawAll)
        object->Flags |= FE_OBJ_HIDDEN | FE_OBJ_DIRTY;
    // The flag is set on the children themselves, so FEngIsObjectVisible is right for a child of a
    // group hidden here.
    if (object->Type == FE_OBJECT_GROUP)
    {
        FEObject *child = object->FirstChild;
        for (uint32_t i = 0; i < object->ChildCount && child != nullptr; i++, child = child->Next)
            FEngHideObject(child);
    }
}

static bool ShowVisitor(FEObject *o, void *show)
{
    if (*(bool *)show)
        FEngShowObject(o);
    else
        FEngHideObject(o);
    return true;
}

void FEngShowAllObjects(const char *package, bool show)
{
    const FEPackage *p = FEngFindPackage(package);
    if (p == nullptr)
        return;
    FEForEachObject(p, ShowVisitor, &show);
}

bool FEngIsObjectVisible(const FEObject *object)
{
    // Only the object's own flag is read: neither its parent group nor the package's RenderEnable
    // is asked.
    return object != nullptr && !(object->Flags & FE_OBJ_HIDDEN);
}

void FEngShow(const char *package, uint32_t objectHash)
{
    FEngShowObject(FEngFindObject(package, objectHash));
}

void FEngHide(const char *package, uint32_t objectHash)
{
    FEngHideObject(FEngFindObject(package, objectHash));
}

void FEngShowByName(const char *package, const char *name)
{
    FEngShow(package, FEHashUpper(name));
}

void FEngHideByName(const char *package, const char *name)
{
    FEngHide(package, FEHashUpper(name));
}

void FEngSetTextureHash(FEObject *object, uint32_t texture)
{
    if (object == nullptr)
        return;
    // Setting the texture the object already has costs nothing, so a screen may call this on every
    // update.
    if (object->ResourceHandle != texture)
    {
        object->ResourceHandle = texture;
        object->Flags |= FE_OBJ_DIRTY;
    }
}

uint32_t FEngGetTextureHash(const FEObject *object)
{
    if (object == nullptr)
        return 0;
    return object->ResourceHandle;
}

void FEngSetImageTexture(const char *package, const char *name, uint32_t texture)
{
    FEngSetTextureHash(FEngFindImageByName(package, name), texture);
}

void FEngSetImageTextureHash(const char *package, uint32_t objectHash, uint32_t texture)
{
    // The lookup lets only FE_OBJECT_IMAGE through. Movies and CBV images have to be passed to
    // FEngSetTextureHash as objects.
    FEngSetTextureHash(FEngFindImage(package, objectHash), texture);
}

void (*gFEngTextChangeHook)(FEObject *object, uint32_t label);

void FEngSetLanguageHash(FEObject *object, uint32_t label)
{
    if (object == nullptr)
        return;
    if (object->LabelHash != label)
    {
        object->LabelHash = label;
        object->Flags |= FE_OBJ_DIRTY;
        // The hook runs only for a label that really changed, and after the new one has been
        // stored.
        if (gFEngTextChangeHook != nullptr)
            gFEngTextChangeHook(object, label);
    }
    // Text set by FEngSetObjectText hides the label, so the flag is dropped even when the label is
    // the same as before. Without this step, setting the old label again would leave the screen's
    // own text in place.
    if (object->Flags & FE_OBJ_OWN_TEXT)
    {
        object->Flags &= ~FE_OBJ_OWN_TEXT;
        object->Flags |= FE_OBJ_DIRTY;
    }
}

void FEngSetStringLabel(const char *package, uint32_t objectHash, uint32_t label)
{
    FEngSetLanguageHash(FEngFindString(package, objectHash), label);
}

void FEngSetStringLabelByName(const char *package, const char *name, uint32_t label)
{
    FEngSetStringLabel(package, FEHashUpper(name), label);
}

void FEngSetMovieName(FEObject *object, const char *name)
{
    if (object == nullptr || name == nullptr || object->Type != FE_OBJECT_MOVIE || object->MovieName == nullptr)
        return;
    // A movie object's resource is its 256-character name buffer.
    FECopyText(const_cast<char *>(object->MovieName), name, 256);
    object->Flags |= FE_OBJ_DIRTY;
}

void FEngSetMovieNameByHash(const char *package, uint32_t objectHash, const char *name)
{
    FEngSetMovieName(FEngFindObject(package, objectHash), name);
}

void FEngSetObjectText(FEObject *object, const uint16_t *text)
{
    if (object == nullptr || text == nullptr)
        return;
    FEStringSetWideText(object, text);
    // The flag marks the text as the screen's own. The label hash stays stored, and the next
    // FEngSetLanguageHash puts the label back in charge.
    object->Flags |= FE_OBJ_OWN_TEXT;
}

void FEngSetText(const char *package, uint32_t objectHash, const uint16_t *text)
{
    FEngSetObjectText(FEngFindString(package, objectHash), text);
}

void FEngVPrintfObject(FEObject *object, const char *format, va_list args)
{
    if (object == nullptr || format == nullptr)
        return;
    // Both buffers are shared by all calls of the printf family, so it must not be used from two
    // threads at once. They have equal lengths, which lets the widening loop below run up to the
    // terminator without a bound of its own.
    static char sBuffer[1024];
    static uint16_t sWide[1024];
    bVSNPrintf(sBuffer, sizeof(sBuffer), format, args);
    int n = 0;
    // Each byte becomes one 16-bit character. The cast to unsigned keeps 0xE9 at 0x00E9 where a
    // signed char would give 0xFFE9; multi-byte sequences are not decoded.
    for (; sBuffer[n] != 0; n++)
        sWide[n] = (uint8_t)sBuffer[n];
    sWide[n] = 0;
    FEngSetObjectText(object, sWide);
}

void FEngPrintfObject(FEObject *object, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FEngVPrintfObject(object, format, args);
    va_end(args);
}

void FEngPrintf(const char *package, uint32_t objectHash, const char *format, ...)
{
    FEObject *object = FEngFindObject(package, objectHash);
    // A null object is let through on purpose of the check order: FEngVPrintfObject ignores it,
    // while an object of another type is turned away here.
    if (object != nullptr && object->Type != FE_OBJECT_STRING)
        return;
    va_list args;
    va_start(args, format);
    FEngVPrintfObject(object, format, args);
    va_end(args);
}

void FEngPrintfByName(const char *package, const char *name, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FEngVPrintfObject(FEngFindObjectByName(package, name), format, args);
    va_end(args);
}

void FEngSetStringDate(FEngDateRecord *date, int day, int month, int year)
{
    if (date == nullptr)
        return;
    date->Day = day;
    date->Month = month;
    date->Year = year;
    FEngPrintfStringDate(date);
}

void FEngPrintfStringDate(const FEngDateRecord *date)
{
    // The month comes first: day 5 of month 11 prints as "11/5/" and the year.
    if (date != nullptr)
        FEngPrintfObject(date->String, "%d/%d/%d", date->Month, date->Day, date->Year);
}

// ---- Scripts ---------------------------------------------------------------------------------

void (*gFEngScriptStartHook)(FEObject *object, uint32_t script);

void FEngSetObjectScriptHash(FEObject *object, uint32_t hash, bool restart)
{
    if (object == nullptr)
        return;
    FEScript *script = FEFindScript(object, hash);
    // An object without this script keeps running the one it has.
    if (script == nullptr)
        return;
    // Asking for the script that is already current does nothing without restart, so a repeated
    // call does not hold the animation at its first frame. With restart it goes back to time 0 but
    // its tracks are not set up again.
    const bool start = object->CurrentScript != script || restart;
    if (object->CurrentScript != script)
    {
        // FEInitScriptTracks is given only the object, so the new script has to be current before
        // the call.
        object->CurrentScript = script;
        FEInitScriptTracks(object);
    }
    if (start)
    {
        script->Time = 0;
        if (gFEngScriptStartHook != nullptr)
            gFEngScriptStartHook(object, hash);
    }
}

void FEngSetObjectScript(FEObject *object, const char *script, bool restart)
{
    if (object == nullptr || script == nullptr)
        return;
    FEngSetObjectScriptHash(object, FEHashUpper(script), restart);
}

void FEngSetScript(const char *package, uint32_t objectHash, const char *script, bool restart)
{
    FEngSetObjectScript(FEngFindObject(package, objectHash), script, restart);
}

void FEngSetScriptHash(const char *package, uint32_t objectHash, uint32_t script, bool restart)
{
    FEngSetObjectScriptHash(FEngFindObject(package, objectHash), script, restart);
}

void FEngSetScriptByName(const char *package, const char *object, const char *script, bool restart)
{
    FEngSetObjectScript(FEngFindObjectByName(package, object), script, restart);
}

bool FEngIsScriptRunningHash(const FEObject *object, uint32_t hash)
{
    if (object == nullptr)
        return false;
    const FEScript *s = object->CurrentScript;
    // The end itself still counts as running: with Length 500, a Time of 500 passes here and also
    // counts as done in FEngIsObjectScriptDone. The cast keeps the comparison signed.
    return s != nullptr && s->NameHash == hash && s->Time <= (int32_t)s->Length;
}

bool FEngIsScriptRunning(const FEObject *object, const char *script)
{
    return script != nullptr && FEngIsScriptRunningHash(object, FEHashUpper(script));
}

bool FEngIsObjectScriptRunning(const FEObject *object, const char *script)
{
    return FEngIsScriptRunning(object, script);
}

bool FEngIsScriptRunning(const char *package, uint32_t objectHash, const char *script)
{
    return FEngIsScriptRunning(FEngFindObject(package, objectHash), script);
}

bool FEngIsScriptRunningHash(const char *package, uint32_t objectHash, uint32_t script)
{
    return FEngIsScriptRunningHash(FEngFindObject(package, objectHash), script);
}

bool FEngIsObjectScriptDone(const FEObject *object, const char *script)
{
    if (object == nullptr || script == nullptr)
        return false;
    // The script is looked up by name and need not be the current one, so a script that reached
    // its end stays done after another has taken over, until its time is set back.
    const FEScript *s = FEFindScript(object, FEHashUpper(script));
    return s != nullptr && s->Time >= (int32_t)s->Length;
}

// ---- Geometry --------------------------------------------------------------------------------

// The widest line and the text height of the shown text in the String's font.
static bool MeasureInFont(const FEObject *string, float *width, float *height)
{
    // For a String the resource handle names its font. The sizes returned are not scaled yet;
    // TextBox applies the String's scale.
    const FEFont *font = FEngFindFont(string->ResourceHandle);
    if (font == nullptr)
        return false;
    static wchar16 sText[FE_TEXT_BUFFER];
    const wchar16 *text = FEngStringText(string, sText);
    *width = FEngWidestLine(font, text, string->Flags);
    *height = FEngTextHeight(font, text, (int)string->Leading);
    return true;
}

// Text measuring goes through this pointer so that it can be replaced. If it is null, or the font
// is not found, Strings count as unmeasured.
FEngStringMeasure gFEngStringMeasure = MeasureInFont;

static const float *Position(const FEObject *o)
{
    return o->PropFloats(FE_PROP_POSITION, 3);
}

static const float *Size(const FEObject *o)
{
    return o->PropFloats(FE_PROP_SIZE, 3);
}

// The text box of a String: its size and the justification offsets; false when unmeasured.
static bool TextBox(const FEObject *o, float *w, float *h, float *dx, float *dy)
{
    const float *size = Size(o);
    float tw = 0.0f, th = 0.0f;
    if (size == nullptr || gFEngStringMeasure == nullptr || !gFEngStringMeasure(o, &tw, &th))
        return false;
    *w = tw * size[0];
    *h = th * size[1];
    // Bits 1 and 2 centre or right-align, bits 4 and 8 do the same vertically, and the centring
    // bit wins if both are set. The offsets lead from the Position to the box's top-left: text 100
    // wide at scale 1.5 gives a width of 150, with dx -75 when centred and -150 when
    // right-aligned.
    const uint32_t j = o->Justification;
    *dx = (j & 1) ? -*w * 0.5f : (j & 2) ? -*w : 0.0f;
    *dy = (j & 4) ? -*h * 0.5f : (j & 8) ? -*h : 0.0f;
    return true;
}

bool FEngGetStringRect(const FEObject *string, float *x, float *y, float *width, float *height)
{
    float w, h, dx, dy;
    // The outputs are written only on success, so a caller must test the result before reading
    // them.
    if (string == nullptr || Position(string) == nullptr || !TextBox(string, &w, &h, &dx, &dy))
        return false;
    *x = Position(string)[0] + dx;
    *y = Position(string)[1] + dy;
    *width = w;
    *height = h;
    return true;
}

// Top-left (which 0) or bottom-right (1) or centre (2) of a built object; false leaves the outputs.
static bool Corner(const FEObject *o, int which, float *x, float *y)
{
    const float *p = Position(o);
    if (p == nullptr)
        return false;
    float px = p[0], py = p[1];
    if (ImageLike(o))
    {
        const float *s = Size(o);
        // An image at (10, 20) of size (100, 40) has its top-left at (-40, 0) and its bottom-right
        // at (60, 40).
        const float k = which == 0 ? -0.5f : which == 1 ? 0.5f : 0.0f;
        if (s != nullptr)
        {
            px += s[0] * k;
            py += s[1] * k;
        }
    }
    else if (o->Type == FE_OBJECT_STRING)
    {
        float w, h, dx, dy;
        // An unmeasured String is treated as a point, and its Position is the answer for any
        // corner.
        if (TextBox(o, &w, &h, &dx, &dy))
        {
            const float k = which == 0 ? 0.0f : which == 1 ? 1.0f : 0.5f;
            px += dx + w * k;
            py += dy + h * k;
        }
    }
    else if (o->Type == FE_OBJECT_GROUP && which == 0)
        return false;
    *x = px;
    *y = py;
    return true;
}

void FEngGetObjectTopLeft(const FEObject *object, float *x, float *y)
{
    *x = 0.0f;
    *y = 0.0f;
    // Corner has no top-left for a group or for an object without a Position, and the zeros
    // written above are then the answer.
    if (object != nullptr)
        Corner(object, 0, x, y);
}

void FEngGetObjectBottomRight(const FEObject *object, float *x, float *y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (object != nullptr)
        Corner(object, 1, x, y);
}

void FEngGetObjectCenter(const FEObject *object, float *x, float *y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (object != nullptr)
        Corner(object, 2, x, y);
}

void FEngGetObjectSize(const FEObject *object, float *width, float *height)
{
    // TextBox writes only when it succeeds, so an unmeasured String reports 0 by 0, as do a null
    // object and types that are neither image-like nor Strings.
    float w = 0.0f, h = 0.0f, dx, dy;
    if (object != nullptr && ImageLike(object) && Size(object) != nullptr)
    {
        w = Size(object)[0];
        h = Size(object)[1];
    }
    else if (object != nullptr && object->Type == FE_OBJECT_STRING)
        TextBox(object, &w, &h, &dx, &dy);
    *width = w;
    *height = h;
}

float FEngGetStringBoxWidth(const FEObject *string)
{
    if (string == nullptr)
        return 0.0f;
    // A non-zero MaxWidth is returned as it is, without the String's scale; only a String without
    // one is measured.
    if (string->MaxWidth != 0)
        return (float)string->MaxWidth;
    float width = 0.0f, height = 0.0f;
    FEngGetObjectSize(string, &width, &height);
    return width;
}

// Writes the Position keeping its z.
static void SetPosition(FEObject *o, float x, float y)
{
    const float *p = Position(o);
    if (p == nullptr)
        return;
    const float v[3] = {x, y, p[2]};
    FESetPosition(o, v, false);
}

// Moves a built object so that the point given (which: 0 top-left, 1 bottom-right, 2 centre)
// lies at (x, y).
static void PlaceBuilt(FEObject *o, int which, float x, float y)
{
    if (ImageLike(o))
    {
        const float *s = Size(o);
        // The signs are opposite to those in Corner, which makes this its inverse: placing the
        // top-left of a (100, 40) image at (-40, 0) stores the Position (10, 20).
        const float k = which == 0 ? 0.5f : which == 1 ? -0.5f : 0.0f;
        SetPosition(o, x + (s != nullptr ? s[0] * k : 0.0f), y + (s != nullptr ? s[1] * k : 0.0f));
        return;
    }
    float w, h, dx, dy;
    if (o->Type == FE_OBJECT_STRING && which != 1 && TextBox(o, &w, &h, &dx, &dy))
    {
        // The justification offset is taken back out, so the visible box lands at the point
        // whatever the alignment. A centred text 150 wide has dx -75, and a left edge at 0 stores
        // x 75.
        const float k = which == 0 ? 0.0f : 0.5f;
        SetPosition(o, x - dx - w * k, y - dy - h * k);
        return;
    }
    SetPosition(o, x, y);
}

void FEngSetObjectTopLeft(FEObject *object, float x, float y)
{
    if (object != nullptr)
        PlaceBuilt(object, 0, x, y);
}

void FEngSetObjectBottomRight(FEObject *object, float x, float y)
{
    if (object != nullptr)
        PlaceBuilt(object, 1, x, y);
}

void FEngSetObjectCenter(FEObject *object, float x, float y)
{
    if (object != nullptr)
        PlaceBuilt(object, 2, x, y);
}

void FEngSetObjectX(FEObject *object, float x)
{
    float left, top;
    if (object == nullptr)
        return;
    // For images and Strings the current top is read and written back, so only the horizontal
    // place changes.
    FEngGetObjectTopLeft(object, &left, &top);
    FEngSetObjectTopLeft(object, x, top);
}

void FEngSetObjectSize(FEObject *object, float width, float height)
{
    if (object == nullptr || Size(object) == nullptr)
        return;
    // The third component is carried over. On a String the two values are scales and not pixels,
    // since its Size multiplies the measured text.
    const float v[3] = {width, height, Size(object)[2]};
    FESetSize(object, v, false);
    object->Flags |= FE_OBJ_DIRTY;
}

void FEngSetObjectWidth(FEObject *object, float width)
{
    // The 0.0f never gets stored: FEngSetObjectSize returns early for an object without a Size.
    if (object != nullptr)
        FEngSetObjectSize(object, width, Size(object) != nullptr ? Size(object)[1] : 0.0f);
}

void FEngSetObjectHeight(FEObject *object, float height)
{
    if (object != nullptr)
        FEngSetObjectSize(object, Size(object) != nullptr ? Size(object)[0] : 0.0f, height);
}

// Scale of one axis: image-like objects take the texture's size times the scale, Strings the scale.
static void SetScale(FEObject *object, int axis, float scale)
{
    if (object == nullptr || Size(object) == nullptr)
        return;
    float v[3] = {Size(object)[0], Size(object)[1], Size(object)[2]};
    if (ImageLike(object))
    {
        float w = 0.0f, h = 0.0f;
        if (gFEngTextureSize == nullptr || !gFEngTextureSize(object->ResourceHandle, &w, &h))
            return;
        // The size is worked out from the texture and not from the current Size, so repeated calls
        // do not build up: a texture 256 wide at scale 0.5 gives 128 each time. If the texture's
        // size is not known, the object stays as it was.
        v[axis] = scale * (axis == 0 ? w : h);
    }
    else if (object->Type == FE_OBJECT_STRING)
        v[axis] = scale;
    else
        return;
    FESetSize(object, v, false);
}

bool (*gFEngTextureSize)(uint32_t texture, float *width, float *height);

void FEngSetObjectScaleX(FEObject *object, float scale)
{
    SetScale(object, 0, scale);
}

void FEngSetObjectScaleY(FEObject *object, float scale)
{
    SetScale(object, 1, scale);
}

void FEngSetPositionByName(const char *package, const char *name, const float *position)
{
    FEObject *o = FEngFindObjectByName(package, name);
    // The array must hold three floats, as z is replaced too. It is stored as the raw Position,
    // with no correction for corners or justification.
    if (o != nullptr && position != nullptr)
        FESetPosition(o, position, false);
}

void FEngSetObjectRotation(FEObject *object, float degrees)
{
    if (object == nullptr)
        return;
    // The factor turns degrees into radians. A quaternion holds the half angle, so 90 degrees
    // gives (0, 0, 0.7071, 0.7071).
    const float a = degrees * 0.017453292f;
    // The quaternion of a turn by a about the screen's z axis (rows (c, s, 0), (-s, c, 0), (0, 0, 1)).
    const float q[4] = {0.0f, 0.0f, std::sin(a * 0.5f), std::cos(a * 0.5f)};
    FESetRotation(object, q, false);
}

bool FEngGetObjectRect(const FEObject *object, float *left, float *top, float *right, float *bottom)
{
    if (object == nullptr)
        return false;
    const uint32_t t = object->Type;
    if (ImageLike(object) || t == 3 || t == 4 || t == 6 || t == 10 || t == 11)
    {
        FEngGetObjectTopLeft(object, left, top);
        FEngGetObjectBottomRight(object, right, bottom);
        return true;
    }
    if (t == FE_OBJECT_STRING)
    {
        float x, y, w, h;
        // An empty text has no rectangle, so it neither takes mouse clicks nor stretches the
        // bounds of its group.
        if (!FEngGetStringRect(object, &x, &y, &w, &h) || w == 0.0f || h == 0.0f)
            return false;
        *left = x;
        *top = y;
        *right = x + w;
        *bottom = y + h;
        return true;
    }
    if (t != FE_OBJECT_GROUP)
        return false;
    // The first child with a rectangle sets all four outputs, which may hold anything on entry,
    // and later ones only widen them. Children without a rectangle are passed over.
    bool any = false;
    const FEObject *child = object->FirstChild;
    for (uint32_t i = 0; i < object->ChildCount && child != nullptr; i++, child = child->Next)
    {
        float l, tp, r, b;
        if (!FEngGetObjectRect(child, &l, &tp, &r, &b))
            continue;
        if (!any || l < *left)
            *left = l;
        if (!any || tp < *top)
            *top = tp;
        if (!any || r > *right)
            *right = r;
        if (!any || b > *bottom)
            *bottom = b;
        any = true;
    }
    // Children are placed relative to their group, so its Position is added once the union is
    // known. Child rectangles (0, 0, 10, 10) and (5, -5, 20, 8) in a group at (100, 50) give (100,
    // 45, 120, 60). Called directly on a child, the function leaves this offset out.
    if (any && Position(object) != nullptr)
    {
        *left += Position(object)[0];
        *right += Position(object)[0];
        *top += Position(object)[1];
        *bottom += Position(object)[1];
    }
    return any;
}

void FEngGetObjectBounds(const FEObject *object, float *left, float *top, float *width, float *height)
{
    // The zeros matter because FEngGetObjectRect can fail without writing its outputs.
    float r = 0.0f, b = 0.0f;
    *left = *top = *width = *height = 0.0f;
    if (FEngGetObjectRect(object, left, top, &r, &b))
    {
        *width = r - *left;
        *height = b - *top;
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

FEngMouseState gFEngMouse;

// Mouse coordinates count from the top-left of a 640 by 480 screen, while objects are placed from
// its centre: (320, 240) becomes (0, 0) and (0, 0) becomes (-320, -240).
void FEngGetMousePos(float *x, float *y)
{
    *x = (float)(gFEngMouse.X - 320);
    *y = (float)(gFEngMouse.Y - 240);
}

float FEngGetMouseWheel()
{
    return (float)gFEngMouse.Wheel;
}

bool FEPointInRect(float x, float y, const float *corner, const float *size)
{
    // The edges count as inside. The corner is the top-left one, so a negative width or height
    // matches no point.
    return x >= corner[0] && x <= corner[0] + size[0] && y >= corner[1] && y <= corner[1] + size[1];
}

static int PrimaryButton()
{
    // This is an index into the Clicked and Held arrays, so the tests below follow the system's
    // swapped-buttons setting.
    return PlatformMouseButtonsSwapped() ? 1 : 0;
}

bool FEngIsMouseClickInRect(const float *corner, const float *size)
{
    float x, y;
    FEngGetMousePos(&x, &y);
    return gFEngMouse.Clicked[PrimaryButton()] && FEPointInRect(x, y, corner, size);
}

bool FEngIsPointInObject(float x, float y, const FEObject *object)
{
    float l, t, r, b;
    if (!FEngGetObjectRect(object, &l, &t, &r, &b))
        return false;
    return l <= x && x <= r && t <= y && y <= b;
}

bool FEngIsMouseDownOver(const FEObject *object)
{
    float x, y;
    FEngGetMousePos(&x, &y);
    // The button is tested first, so the object is measured only while it is held.
    return gFEngMouse.Held[PrimaryButton()] && FEngIsPointInObject(x, y, object);
}

bool FEngIsMouseClickOver(const FEObject *object)
{
    float x, y;
    FEngGetMousePos(&x, &y);
    return gFEngMouse.Clicked[PrimaryButton()] && FEngIsPointInObject(x, y, object);
}

// ---- Install ---------------------------------------------------------------------------------

bool FEngFileFindOnInstallDrive(char *path, int size)
{
    if (path == nullptr || size <= 0)
        return false;
    if (bFileExists(path))
        return true;
    const char drive = gFEScreenLinks.InstallDrive();
    if (drive == 0)
        return false;
    char other[512];
    FEngSPrintf(other, sizeof(other), "%c:\\%s", drive, path);
    // The path is replaced in place, so the longer one has to fit the caller's buffer: with drive
    // D, "data\a.bin" becomes "D:\data\a.bin". On failure the caller's path is unchanged.
    if ((int)std::strlen(other) >= size || !bFileExists(other))
        return false;
    FECopyText(path, other, size);
    return true;
}

bool FEngTerritoryTest()
{
    const int t = gFEScreenLinks.Territory();
    // Territories 4 and 12 pass in any language, 5 and 2 only while the language is not 0, and the
    // rest fail, including 0 for none.
    return t == 4 || t == 12 || ((t == 5 || t == 2) && GetCurrentLanguage() != 0);
}

// ---- Other -----------------------------------------------------------------------------------

uint8_t gFEMessengerFlags;

void FEngSetMessengerFlag(int bit, bool on)
{
    // The flags are a single byte, so bits 0 to 7 are the ones it can hold; bit 3, for example,
    // sets or clears 0x08 and leaves the others alone.
    if (bit < 0 || bit > 7)
        return;
    if (on)
        gFEMessengerFlags |= (uint8_t)(1u << bit);
    else
        gFEMessengerFlags &= (uint8_t)~(1u << bit);
}

void FEngUpdateNow()
{
    // Before the engine exists the call is simply dropped.
    if (gFEngine != nullptr)
        gFEngine->Update(0, false);
}
