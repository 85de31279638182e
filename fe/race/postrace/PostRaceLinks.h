#pragma once
// The race-end and in-race screens' part of the race's links and the screen factory: the post-race
// screen manager for the race coordinator, the replay menu for the replay manager, and the
// creators of the result screens, the post-race menu, the pause menu and the replay menu.
void InstallPostRaceLinks();
void RegisterPostRaceScreens();
