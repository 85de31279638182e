#pragma once
// The career's screens over free roam: the phone (in-game screen 13) and the engage dialogs
// (in-game screen 17) with the showcase photo shoot it may lead to.

// Registers their creators (start-up).
void RegisterInGameCareerScreens();
// The race's entries that open and close them; after the career's own race links.
void InstallInGameCareerLinks();
