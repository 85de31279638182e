#pragma once
// The traffic cars as a whole: the scene director and the scenes suspend them around a scene and
// resume them after it (the world's traffic teleporter parks and wakes them; the running flag
// and the count of resumes are kept besides).

// Suspends every traffic car; the running flag is cleared.
void SuspendTrafficCars();
// Resumes every suspended traffic car; the running flag is set.
void ResumeTrafficCars();
// Parks every traffic car as SuspendTrafficCars does and hides it; the running flag is kept.
void HideTrafficCars();
bool AreTrafficCarsRunning();
int CountTrafficResumes();
// The flag set and the count forgotten (tests).
void ResetTrafficCarsRecord();
