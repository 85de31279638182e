#pragma once
// Installs what the race asks of the AI: the route service, the GPS route
// point of a player's car and the computer racers' start operations.
void InstallAIRaceLinks();
