#pragma once
// What the stream reader asks of game audio above it: whether a reader must
// hold its reads back for now (readers whose memory lies in the audio pool
// wait while the car loader loads). Until installed, readers always read.

struct StreamReaderLinks
{
    bool (*ReadHeldBack)(const void *readerMemory);
};

extern StreamReaderLinks gStreamReaderLinks;

// Puts every entry back to its neutral answer.
void ResetStreamReaderLinks();
