#pragma once
// The demo's online login pages: the internet-connection page, the login choice, the existing
// account, the forgotten account name, the persona choice, the join password, the account form,
// the age verification and the too-young message; each an option page with its header, its
// named objects and a done button, and the language texts their screens show.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

bool IsDemoOnlineLoginPackage(const char *name);
FEngPackageDesc DemoOnlineLoginPackage(const char *name);
void AddDemoOnlineLoginStrings(LanguageDesc &language, bool german);
