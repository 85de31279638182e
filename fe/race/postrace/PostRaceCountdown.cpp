/*
 * Decides once a frame what the online countdown line shows and writes it to the package. Queued
 * messages come first, then the time until the results close, then the start of the next race.
 * Update makes the choice and stores the text or numbers, and Apply must follow with its result,
 * because it reads what Update stored.
 */
#include "fe/race/postrace/PostRaceCountdown.h"

#include <cstring>

#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"

void PostRaceCountdown::AddLine(const char *text)
{
    if (Count >= POSTRACE_COUNTDOWN_LINES)
    {
        // The queue is full: the shown message ends now and the oldest queued one makes room.
        LineLeft = 0.0f;
        std::memmove(Lines[0], Lines[1], sizeof(Lines[0]) * (POSTRACE_COUNTDOWN_LINES - 1));
        Count = POSTRACE_COUNTDOWN_LINES - 1;
    }
    FECopyText(Lines[Count], text != nullptr ? text : "", POSTRACE_COUNTDOWN_LINE_SIZE);
    Count++;
}

PostRaceCountdownShow PostRaceCountdown::Update(float seconds, const PostRaceCountdownState &state)
{
    ShownLabel = 0;
    ShownSeconds = 0;
    // Returning here leaves LineLeft and the queue untouched, so messages wait while the line is
    // hidden.
    if (!state.Online || Hidden) return COUNTDOWN_HIDDEN;
    if (LineLeft > 0.0f)
    {
        LineLeft -= seconds;
        if (LineLeft > 0.0f) return COUNTDOWN_SHOWING;
        // A message that runs out does not end the update: the next queued one can appear in the
        // same frame.
        LineLeft = 0.0f;
    }
    if (Count > 0)
    {
        FECopyText(Shown, Lines[0], POSTRACE_COUNTDOWN_LINE_SIZE);
        std::memmove(Lines[0], Lines[1], sizeof(Lines[0]) * (POSTRACE_COUNTDOWN_LINES - 1));
        Count--;
        LineLeft = DisplayTime;
        return COUNTDOWN_MESSAGE;
    }
    if (EndTimeSet && !EndTimeOff)
    {
        // The cast drops the fraction: 12.7 shows 12, while 0.9 selects the time-up text.
        ShownSeconds = (int32_t)state.EndSecondsLeft;
        ShownLabel = state.EndSecondsLeft >= 1.0f ? POSTRACE_COUNTDOWN_SECONDS_LEFT : POSTRACE_COUNTDOWN_TIME_UP;
        return COUNTDOWN_END_TIME;
    }
    if (state.NextRaceAwaited && state.NextStartSecondsLeft > 1.0f)
    {
        ShownSeconds = (int32_t)state.NextStartSecondsLeft;
        ShownLabel = POSTRACE_COUNTDOWN_NEXT_START;
        return COUNTDOWN_NEXT_RACE;
    }
    return COUNTDOWN_HIDDEN;
}

void PostRaceCountdown::Apply(const char *package, PostRaceCountdownShow show) const
{
    FEObject *line = FEngFindObjectByName(package, "OL_Countdown_Timer");
    switch (show)
    {
    case COUNTDOWN_HIDDEN: FEngSetScriptByName(package, "OL_Countdown_Timer", "Hide", true); break;
    case COUNTDOWN_SHOWING: break;
    case COUNTDOWN_MESSAGE: FEngPrintfByName(package, "OL_Countdown_Timer", "%s", Shown); break;
    case COUNTDOWN_END_TIME:
    case COUNTDOWN_NEXT_RACE: {
        FEngSetScriptByName(package, "OL_Countdown_Timer", "Show", true);
        char format[FE_DIALOG_LANG_FORMAT_SIZE], text[POSTRACE_COUNTDOWN_LINE_SIZE];
        FEDialogLangFormat(format, ShownLabel);
        const FEFormatArg args[1] = {FEFormatArg((int)ShownSeconds)};
        FEFormatArgs(text, (int)sizeof(text), format, args, 1);
        if (line != nullptr) FEngPrintfByName(package, "OL_Countdown_Timer", "%s", text);
        break;
    }
    }
}
