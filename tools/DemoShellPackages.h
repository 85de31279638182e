#pragma once
// The demo's in-game movie package "IG_PlayMovie.fng" (a full-screen movie object known by hash
// on black, the subtitle area with its text, accept and start passed to the screen) and the disc
// error package "DiscError.fng" (a dark panel with its message).
#include "tools/FEngPackageWriter.h"

FEngPackageDesc DemoPlayMoviePackage();
FEngPackageDesc DemoDiscErrorPackage();
