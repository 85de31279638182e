#include "feng/widgets/TextEntry.h"

#include <cstring>

#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/widgets/FEKeyboard.h"

FETypedText gFETypedText;
// When the on-screen keyboard last opened (its screen sets it); option lists read it too.
int32_t gFEKeyboardOpenTicks;

static const char kFreePunctuation[] = " .,_@-`=[]\\;'/<>?:\"{}|+()*&%#!~";

void FETypedText::Start(FEngTextInputObject *target, int mode, const char *text, int maximum)
{
    Target = target;
    Mode = mode;
    MaxLength = maximum < FE_TEXT_MAX ? (maximum < 0 ? 0 : maximum) : FE_TEXT_MAX;
    const char *from = text != nullptr ? text : "";
    size_t n = strlen(from);
    if (n > FE_TEXT_MAX)
        n = FE_TEXT_MAX;
    memcpy(EditText, from, n);
    EditText[n] = 0;
    memcpy(TypedText, from, n);
    TypedText[n] = 0;
    Length = (int32_t)n;
    KeyCount = 0;
    Active = 1;
}

bool FETypedText::IsAllowed(int c) const
{
    if (!Active || Target == nullptr || c <= 0 || c > 255)
        return false;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (Mode)
    {
    case FE_TEXT_MODE_EMAIL:
        return c == '.' || c == '@' || c == '_';
    case FE_TEXT_MODE_PASSWORD:
        return c == ' ' || c == ',' || c == '.' || c == '@';
    case FE_TEXT_MODE_FREE:
    case FE_TEXT_MODE_FREE_TOO:
        return c >= 192 || strchr(kFreePunctuation, c) != nullptr;
    default:
        return false;
    }
}

void FETypedText::Wipe()
{
    memset(EditText, 0, sizeof(EditText));
    memset(TypedText, 0, sizeof(TypedText));
    Length = 0;
}

FEngTextInputObject::FEngTextInputObject(FEObject *string, MenuScreen *owner) : String(string), Owner(owner) {}

void FEngTextInputObject::HandleMessage(uint32_t message, uint32_t)
{
    if (message == FE_MESSAGE_TICK)
        Refresh(true);
}

void FEngTextInputObject::Refresh(bool cursor)
{
    if (String == nullptr)
        return;
    char shown[258];
    int n = 0;
    const char *typed = gFETypedText.TypedText;
    for (; typed[n] != 0 && n < FE_TEXT_MAX; n++)
        shown[n] = gFETypedText.Mode == FE_TEXT_MODE_PASSWORD ? '*' : typed[n];
    if (cursor)
    {
        shown[n++] = Blink <= 44 ? '|' : ' ';
        Blink = Blink >= 89 ? 0 : Blink + 1;
    }
    shown[n] = 0;
    uint16_t wide[258];
    for (int i = 0; i <= n; i++)
        wide[i] = (uint8_t)shown[i];
    // The String's width is its maximum width; a String without one is never cut. (Its text box
    // cannot serve: it is the box of the text shown before, so every refresh would cut the text
    // back to about its last length.)
    const float limit = (float)String->MaxWidth;
    const uint16_t *from = wide;
    FEngSetObjectText(String, from);
    float width, height;
    while (*from != 0 && limit > 0.0f && gFEngStringMeasure != nullptr && gFEngStringMeasure(String, &width, &height) &&
           width > limit)
        FEngSetObjectText(String, ++from);
}

void FEngTextInputObject::End(uint32_t message)
{
    MenuScreen *owner = Owner;
    FEObject *string = String;
    if (owner != nullptr)
        owner->NotificationMessage(message, string, 1, FEngFindPackage(owner->PackageName));
    gFETypedText.Wipe();
    gFETypedText.Active = 0;
    gFETypedText.Target = nullptr;
    if (owner != nullptr && owner->TextInput == this)
        owner->EndTextInput(); // deletes this object
}

void FEngTextInputObject::Accept()
{
    if (gFETypedText.Mode == FE_TEXT_MODE_NAME && gFETypedText.TypedText[0] == 0)
        return;
    Refresh(false);
    End(FE_MESSAGE_TEXT_ENTRY_DONE);
}

void FEngTextInputObject::Cancel()
{
    memcpy(gFETypedText.TypedText, gFETypedText.EditText, sizeof(gFETypedText.TypedText));
    gFETypedText.Length = (int32_t)strlen(gFETypedText.TypedText);
    Refresh(false);
    End(FE_MESSAGE_TEXT_ENTRY_CANCEL);
}
