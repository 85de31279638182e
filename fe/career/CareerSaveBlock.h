#pragma once
// The career's persistent block in the profile (CAREER_SAVE_BLOCK_SIZE bytes, little-endian,
// field by field): the stage progress, cash, event entries, position, pickups, mailbox, the
// notifier's saved part and the story event. Records are saved by name hash or number and found
// again in the career database when read.
#include <cstdint>

struct CareerSaveData;

// Writes the block; returns its end.
uint8_t *WriteCareerSaveBlock(const CareerSaveData &save, uint8_t *buffer);
// Reads the block into the record; returns its end, or null (nothing changed) when the buffer is
// null or shorter than the block.
const uint8_t *ReadCareerSaveBlock(CareerSaveData *save, const uint8_t *buffer, int length);
// Why a saved block cannot be taken, as a phrase ("its career holds ... event entries, outside
// 0..384"), or null when it can: an event count outside 0..384, a position that is not a number or
// lies outside the world, a play time that is not a number.
const char *CareerSaveBlockFault(const uint8_t *buffer, int length);
