#pragma once
// The slot pools of the animation system. The controllers, banks and skeletons come from fixed
// pools created at start-up (or by the first bank or skeleton chunk, whichever comes first); none
// of them grows. On this 64-bit build a slot is the larger of its record and the original size.
struct SlotPool;

const int ANIM_CTRL_SLOTS = 64;
const int ANIM_BANK_SLOTS = 81;
const int ANIM_SKELETON_SLOTS = 8;

// Start-up creators, in the order the program calls them; each makes its pool once.
void CreateAnimCtrlPool();   // "AnimCtrlSlotPool" (128 bytes x 64)
void CreateAnimBankPool();   // "Anim_CQRVAnimBank_SlotPool" (60 bytes x 81)
void CreateSkeletonPool();   // "Anim_CAnimSkeleton_SlotPool" (40 bytes x 8)
// The program's own part pool ("Anim_CAnimPart_SlotPool", 20 bytes x 8).
void InitAnimPartPool();

// The pools (null until created).
SlotPool *GetAnimCtrlPool();
SlotPool *GetAnimBankPool();
SlotPool *GetSkeletonPool();

// Deletes every pool of this file (the end of the run, and tests); the records in them must be gone.
void DeleteAnimPools();
