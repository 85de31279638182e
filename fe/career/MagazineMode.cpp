/*
 * Holds one program-wide mode number, 0 at start, which each setter overwrites.
 */
#include "fe/career/MagazineMode.h"

static int sMagazineMode = 0;

int GetMagazineMode() { return sMagazineMode; }
void SetMagazineMode1() { sMagazineMode = 1; }
void SetMagazineMode2() { sMagazineMode = 2; }
void ClearMagazineMode() { sMagazineMode = 0; }
