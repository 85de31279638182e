/*
 * Builds one line from a text and an optional language label, then prints it into a package's
 * object.
 */
#include "fe/career/screens/LabelFormat.h"

#include "feng/FEObject.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"

void PrintLabelFormat(const char *package, uint32_t object, uint32_t formatLabel, const char *text)
{
    const char *format = formatLabel != 0 ? GetLanguageString(formatLabel) : nullptr;
    const FEFormatArg args[] = {FEFormatArg(text != nullptr ? text : ""), FEFormatArg()};
    char line[640];
    FEFormatArgs(line, (int)sizeof(line), format != nullptr ? format : "%s", args, 1);
    // Printed through "%s" so that percent signs in the finished line are not read as a format
    // again.
    FEngPrintfObject(FEngFindObject(package, object), "%s", line);
}
