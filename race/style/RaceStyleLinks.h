#pragma once
// The race's entries of the links the style points use: the players'
// wrong-way report for the style display, and the collision system's call
// that hands a car's collision to its racer's moment watcher. The program
// installs them at start-up; tests that step a race install them too.
void InstallRaceStyleLinks();
