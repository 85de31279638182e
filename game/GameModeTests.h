#pragma once
// Small tests and mappings on game modes, career state words and selections that the front end
// and the race set-up share.
#include <cstdint>

// Unlock types 1..10 to their slots (1->3, 2->7, 3->5, 4->2, 5->1, 6->0, 7->8, 8->6, 9->4,
// 10->9); -1 for any other.
int UnlockTypeToSlot(int type);
// Race kinds to their index (0->2, 1->4, 2->1, 4->5); 0 for any other.
int RaceKindToIndex(int kind);
bool IsSpecialEventType(int type);  // 3, 22, 23, 27
bool IsSpecialEventId(int id);      // 4000, 4021, 4177

// Tests on a state word in which 0 and 9 mean idle (the career engage state).
bool IsStateActiveAndTwo(int state);
// Active and above 2; 5 counts only when the second word is 0.
bool IsStateActiveAboveTwo(int state, int secondWord);
bool IsStateActiveAboveFive(int state);
bool IsStateActiveAboveSix(int state);
bool IsStateActiveAboveEight(int state);

// Sets the byte that a record points to.
void SetFlagByte(uint8_t *const *record);
// Sets the record's first word to 1 when no scripted scene is pending or playing and it is 0.
void SetFirstFlagWhenIdle(int32_t *record);

// Steps an index up (+1) or down (-1) through 0..3, or 0..4 when one of the race's two flags is
// set or its track number is 4174..4179, wrapping at both ends.
int CycleSelection(int index, int step);
