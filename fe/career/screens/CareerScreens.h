#pragma once
// Registers the crib, start-career and crib world map screens with the screen factory and
// installs the movie screen's end action of the career's prologue (start-up).
void RegisterCareerScreens();
