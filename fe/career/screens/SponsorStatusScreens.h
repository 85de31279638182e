#pragma once
// Registers the career's sponsor, reward, status and car-lot screens with the screen factory
// (start-up).
void RegisterCareerSponsorAndLotScreens();
