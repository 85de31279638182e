#pragma once
// Registers the career's sponsor, reward, status and car-lot screens with the screen factory
// (start-up).
void RegisterCareerSponsorAndLotScreens();

struct FEScreenRow;
// The rows registered: package and creator of each screen; returns their count.
int GetCareerSponsorAndLotScreenRows(const FEScreenRow **rows);
