#pragma once
// The online screens' start-up: what the front-end engine asks of online play (whether the game
// is online, the menu state, the player's name, leaving online play, starting and ending the
// login flow), and the online screens' records in the screen factory.

// Fills the front-end engine's online entries of its screen links.
void InstallOnlineScreenLinks();
// Adds the online screens' records to the factory (again after the registrations were cleared).
void RegisterOnlineScreens();
