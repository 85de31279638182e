#pragma once
// What the quick-race track select asks of the set-up flow and of the career, whose objects live
// outside the screen: the flow object's forward and back steps (the set-up flow's own by default;
// tests count them instead), and the career's event-based unlock test of a track, which the career
// installs at start-up; until then every track counts as unlocked (no career locks anything).
struct QRTrackSelectLinks
{
    // The quick-race flow's step forward and back from the track select.
    void (*GoForward)();
    void (*GoBack)();
    // The career's event-based unlock test of a track number under an unlock mask (1 offline,
    // 504 in the online game modes).
    bool (*IsTrackUnlockedByEvents)(int flags, int trackNumber);
};
extern QRTrackSelectLinks gQRTrackSelectLinks;

// Puts every entry back to its neutral answer.
void ResetQRTrackSelectLinks();

// Points the track test at the career's event-based unlock test (start-up).
void InstallCareerQRTrackSelectLinks();
