#pragma once
// The demo's game room "PC_OL_GameRoom.fng" (and its other layout "UI_OLGameRoom.fng") and its
// player popups "UI_OLGameRoom_host.fng" and "UI_OLGameRoom_client.fng": the button row, six
// player rows with ready lights and rank highlights, the settings and player panels with the
// three ping circles, the countdown, the four-line chat window with its scroll bar and entry,
// and the screens' texts in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

bool IsDemoOnlineRoomPackage(const char *name);
FEngPackageDesc DemoOnlineRoomPackage(const char *name);
void AddDemoOnlineRoomStrings(LanguageDesc &language, bool german);
