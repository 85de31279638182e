#pragma once
// Tells the shop screens that the front end is about to unload.

void FrontEndUnloadNotify();
