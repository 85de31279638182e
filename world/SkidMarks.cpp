/*
 * Add does nothing, so Detach merely clears the set pointer.
 */
#include "world/SkidMarks.h"

void SkidMaker::Add(Car *, const bVector3 &, const bVector3 &, int, float) {}

void SkidMaker::Detach()
{
    CurrentSet = nullptr;
}
