#pragma once
// What the time texts ask of the front end above them: the player's language,
// whose separators FormatTime writes (installed by the program at start-up;
// until then English, language 0).

struct TimerLinks
{
    int (*GetCurrentLanguage)();
};

extern TimerLinks gTimerLinks;

// Puts every entry back to its neutral answer.
void ResetTimerLinks();
