#pragma once
// The demo languages' loading tips: the title and text of each of the tips screen's rows
// ("TIP_TITLE_<n>" and "TIP_TEXT_<n>", n from 1).
#include "tools/LanguageWriter.h"

void AddDemoLoadingTipTexts(LanguageDesc &language, bool german);
