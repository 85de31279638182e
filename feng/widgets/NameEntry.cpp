/*
 * Opens and closes the name box on a screen's package. BeginNameEntry hides the hint, shows the
 * box and hands the typing over to the screen's text input; the screen then passes its messages to
 * NameEntryNotify, which reacts only to the end of the entry. No state is kept here between the
 * two calls.
 */
#include "feng/widgets/NameEntry.h"

#include "feng/FEObject.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/TextEntry.h"

#include <cstring>

// The label's text, or the fallback's, or "".
static const char *NameEntryText(uint32_t label)
{
    const char *text = FindLanguageString(label);
    if (text == nullptr) text = FindLanguageString(NAME_ENTRY_FALLBACK_TEXT);
    return text != nullptr ? text : "";
}

// The label when the language has it, else the fallback.
static uint32_t NameEntryLabel(uint32_t label)
{
    // The label object takes a hash and the text input takes characters, hence two helpers with
    // the same fallback.
    return FindLanguageString(label) != nullptr ? label : NAME_ENTRY_FALLBACK_TEXT;
}

void BeginNameEntry(MenuScreen *screen, FEObject *hint, int language)
{
    if (screen == nullptr) return;
    const char *package = screen->PackageName;
    if (hint != nullptr) FEngHideObject(hint);
    FEngSetScriptByName(package, NAME_ENTRY_GROUP, "Show", true);
    FEngSetStringLabel(package, NAME_ENTRY_LABEL_OBJECT, NameEntryLabel(NAME_ENTRY_LABEL_TEXT));
    const char *initial = language == NAME_ENTRY_NO_INITIAL_TEXT_LANGUAGE ? "" : NameEntryText(NAME_ENTRY_INITIAL_TEXT);
    screen->BeginTextInput(NAME_ENTRY_STRING, FE_TEXT_MODE_NAME, initial, NAME_ENTRY_MAX_LENGTH);
    FEngSetScript(package, NAME_ENTRY_BUTTON1, "FadeOut", true);
    FEngSetScript(package, NAME_ENTRY_BUTTON2, "FadeOut", true);
}

bool NameEntryNotify(MenuScreen *screen, uint32_t message, FEObject *nameText, FEObject *prompt)
{
    // Other messages return false with nothing touched, so the caller can go on handling them.
    // Done and cancelled are treated alike; the caller must tell them apart itself if it matters.
    if (message != FE_MESSAGE_TEXT_ENTRY_DONE && message != FE_MESSAGE_TEXT_ENTRY_CANCEL) return false;
    if (nameText != nullptr) FEngShowObject(nameText);
    if (screen != nullptr) FEngSetScriptByName(screen->PackageName, NAME_ENTRY_GROUP, "Hide", true);
    if (prompt != nullptr) FEngSetLanguageHash(prompt, NAME_ENTRY_PROMPT_LABEL);
    return true;
}
