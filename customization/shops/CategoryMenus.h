#pragma once
// What the shops' category screens ask of the model: whether a performance category has an
// unlocked level, and the rim brand chosen for a car type.

// Whether none of a category's package levels 1 up to the level limit is unlocked (levels 1..3,
// levels 1..2 only in a career event of class "CC_MEGALOW").
bool IsPerformanceCategoryLocked(int category);

// The rim brand chosen for a car type (byte 2 of its rim field); -1 for no car type.
int GetChosenRimBrand(int carType);
