#pragma once
// The traffic cars as a whole: the scene director and the scenes suspend them around a scene and
// resume them after it.
// STAND-IN: the traffic manager's suspend and resume of every traffic car replace these; until
// then they only keep the running flag and count the calls.

// Suspends every traffic car; the running flag is cleared.
void SuspendTrafficCars();
// Resumes every suspended traffic car; the running flag is set.
void ResumeTrafficCars();
bool AreTrafficCarsRunning();
int CountTrafficResumes();
// The flag set and the count forgotten (tests).
void ResetTrafficCarsRecord();
