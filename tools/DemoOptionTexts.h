#pragma once
// The demo languages' texts of the option rows: every row's label and the labels of their values
// (a label another screen already names keeps that screen's text).
#include "tools/LanguageWriter.h"

void AddDemoOptionTexts(LanguageDesc &language, bool german);
