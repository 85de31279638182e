/*
 * Tells a text that names a label by its hash from plain text, and gives back the text to show.
 */
#include "fe/shell/LabelText.h"

#include "feng/text/LocalisedText.h"

#include <cstdint>

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The label a text names, false when it names none.
static bool ParseLabel(const char *text, uint32_t *label)
{
    if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    uint32_t value = 0;
    int digits = 0;
    for (const char *c = text + 2; *c != 0; c++, digits++)
    {
        const int d = HexDigit(*c);
        // Eight digits fill the 32 bits; a ninth would push the first one out, so the text then
        // counts as plain.
        if (d < 0 || digits == 8)
            return false;
        // Each digit takes four bits: "0x1F" goes from 0 to 1 to 31.
        value = value << 4 | (uint32_t)d;
    }
    *label = value;
    return digits > 0;
}

const char *ResolveLabelText(const char *text, int *isLabel)
{
    uint32_t label = 0;
    const bool named = text != nullptr && ParseLabel(text, &label);
    if (isLabel != nullptr)
        *isLabel = named ? 1 : 0;
    if (!named)
        return text != nullptr ? text : "";
    const char *localised = GetLanguageString(label);
    return localised != nullptr ? localised : "";
}
