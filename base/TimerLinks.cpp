/*
 * Starts and resets the callback table from one constant, so its entry can be called before
 * installation.
 */
#include "base/TimerLinks.h"

static int English() { return 0; }

static const TimerLinks kNeutralTimerLinks = {
    .GetCurrentLanguage = English,
};

TimerLinks gTimerLinks = kNeutralTimerLinks;

void ResetTimerLinks()
{
    gTimerLinks = kNeutralTimerLinks;
}
