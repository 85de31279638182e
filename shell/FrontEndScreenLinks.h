#pragma once
// The program's entries of the front-end screens' link tables: the game flow's state and pause
// and whether the boot sequence passed its public-service screen (the quit key asks only then),
// the splash's splash-reached mark, the music banner's delay and the banner itself.
void InstallFrontEndScreenLinks();
// A jukebox track that starts shows its now-playing banner, over the menus and in races.
void InstallNowPlayingBannerLink();
