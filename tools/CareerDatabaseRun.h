#pragma once
// For tests and benchmarks: the career database loader takes the run's first database unread.

// Hands an empty database to the loader when the run's first has not gone by, so that the next
// one loaded is read.
void PassFirstCareerDatabase();
