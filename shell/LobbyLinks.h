#pragma once
// Installs what the lobby reaches of the program: territory codes, version,
// settings, the profile's player name, career counts and leaving online play.
void InstallLobbyLinks();
