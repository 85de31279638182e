// The demo data set's in-race HUD packages.
#pragma once

#include "tools/FEngPackageWriter.h"

// A one-player HUD package (as "HUD_SingleRace.fng"): the wrong-way image and its online
// countdown, the start countdown (known by hash), the showcase clock, the getaway meter with its
// state object (known by hash), the leader-board layout objects ("Leader_bottom",
// "LeaderBoardGroup", "BestTimeCounter", "StylePointsGroup") and the online objects, each with
// the scripts the HUD starts on it. Every object starts shown.
FEngPackageDesc DemoHudPackage(const char *name);
