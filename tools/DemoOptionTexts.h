#pragma once
// The demo languages' texts of the option rows: every row's label and the labels of their values
// (a label another screen already names keeps that screen's text).
#include "tools/LanguageWriter.h"

void AddDemoOptionTexts(LanguageDesc &language, bool german);

// A label's English and German texts.
struct DemoScreenText
{
    uint32_t Label;
    const char *English;
    const char *German;
};
// Adds the texts whose labels the language does not name yet.
void AddDemoScreenTexts(LanguageDesc &language, bool german, const DemoScreenText *texts, int count);
