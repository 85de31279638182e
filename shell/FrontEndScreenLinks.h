#pragma once
// The program's entries of the front-end screens' link tables: the game flow's state and pause
// and whether the boot sequence passed its public-service screen (the quit key asks only then),
// the splash's splash-reached mark and the music banner's delay.
void InstallFrontEndScreenLinks();
// A jukebox track that starts shows its now-playing banner. Start-up does not install it yet: the
// banner over the menus and the race changes every reference shot of the scripted runs.
void InstallNowPlayingBannerLink();
