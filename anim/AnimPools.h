#pragma once
// Start-up pools of the animation system, each created once.

void InitAnimCtrlPool();      // "AnimCtrlSlotPool" (128 bytes x 64)
void InitAnimBankPool();      // "Anim_CQRVAnimBank_SlotPool" (60 bytes x 81)
void InitAnimPartPool();      // "Anim_CAnimPart_SlotPool" (20 bytes x 8)
void InitAnimSkeletonPool();  // "Anim_CAnimSkeleton_SlotPool" (40 bytes x 8)
