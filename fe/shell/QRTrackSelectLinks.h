#pragma once
// What the quick-race track select asks of the set-up flow and of the career, whose objects live
// outside the screen: the flow object's forward and back steps, and the career's event-based
// unlock test of a track. The owners install their entries at start-up; until then the flow
// does not move and every track counts as unlocked (no career locks anything).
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
