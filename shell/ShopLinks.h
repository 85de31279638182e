#pragma once
// Connects the shops, the tuning screens and the movie subtitles to the program (start-up): the
// tuning context's focus-pause block, the career's tables for the shops, the drawing of the
// shops' reputation meter, and the subtitles' front-end and movie hooks.
void InstallShopLinks();
