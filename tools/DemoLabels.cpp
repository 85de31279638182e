/*
 * Appends one string per table row, in table order, in German or English throughout.
 */
#include "tools/DemoLabels.h"

#include "tools/LanguageWriter.h"

void AddDemoLabels(LanguageDesc &language, bool german, const DemoLabel *labels, size_t count)
{
    for (size_t i = 0; i < count; i++)
        language.Strings.push_back({labels[i].Label, german ? labels[i].German : labels[i].English});
}
