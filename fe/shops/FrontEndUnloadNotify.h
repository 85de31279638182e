#pragma once
// Tells the front end's screens that the front end is about to unload: they shut down, and every
// package (the persistent help bar included) leaves the stack.

void FrontEndUnloadNotify();
