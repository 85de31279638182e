#pragma once
// The magazine mode of the magazine and showcase cover shoots: 0 none, 1 magazine covers, 2
// showcase covers. The magazine screens set it while a cover is set up; the car renderer (as its
// showcase shot kind) and the garage display read it.
int GetMagazineMode();
void SetMagazineMode1();
void SetMagazineMode2();
void ClearMagazineMode();
