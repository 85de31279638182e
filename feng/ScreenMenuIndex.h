#pragma once
// The menu index the front end's screen table remembers for each package: a menu that is built
// again opens on the option it was left on. 1-based; 0 means none (the first option).

// STAND-IN: the fifth word of the front end's screen records replaces this table.
int FEScreenGetMenuIndex(const char *package);
void FEScreenSetMenuIndex(const char *package, int index);
// Forgets every remembered index.
void FEScreenClearMenuIndices();
