#pragma once
// The package the front end pushes when it starts ("UI_Main.fng" until someone names another):
// the boot sequence names its first screen, a race that ends names the menu it returns to.

// Names the start package; the name must outlive its use (a constant, or a name the caller
// keeps). Null or empty names "UI_Main.fng" again.
void FEngSetStartPackage(const char *name);
const char *FEngGetStartPackage();
