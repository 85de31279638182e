#pragma once
// The demo's messenger overlay "UI_OLZJMessenger.fng", friend dialogue "UI_OL_FriendDialogue.fng",
// search name entry "PC_OL_SEARCH.fng" and search results "UI_OLX_FindResults.fng": panels over
// the lobby with the rows, status images, group flags, buttons and arrows their screens name, a
// veil on the root object that dims, undims and plays the exit, the status textures, and the
// screens' texts in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"
#include "tools/TexturePackWriter.h"

#include <vector>

bool IsDemoOnlineMessengerPackage(const char *name);
FEngPackageDesc DemoOnlineMessengerPackage(const char *name);
void AppendDemoOnlineMessengerTextures(std::vector<TextureDesc> &textures);
void AddDemoOnlineMessengerStrings(LanguageDesc &language, bool german);
