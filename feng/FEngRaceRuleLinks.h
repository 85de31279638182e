#pragma once
// The front end's entries of the race rules' link table: whether the race is the quick race's
// get-away, its time limit and the players' points, all from the front end's race options.
void InstallFEngRaceRuleLinks();
