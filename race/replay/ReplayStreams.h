#pragma once
// The replay's snapshot streams: one block of stream record plus data bytes
// from the main pool, and the stream image that recordings and replay files
// carry. An image is decoded into a new native stream, never used in place.
//
// Image (little-endian): name char[32], createdTime, stampTime, createdFrame,
// stampFrame, loaded (int32 each), score (float), size (int32: data bytes
// that follow), reserved (int32, 0); then size bytes of stream data.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SnapshotStream;

enum
{
    REPLAY_STREAM_BYTES = 94208,
    SNAPSHOT_IMAGE_HEAD = 64,
};

// A stream over capacity data bytes from the main pool, or null.
SnapshotStream *NewReplayStream(int capacity);
void FreeReplayStream(SnapshotStream *stream);

// The image of a stream: its record fields and its valid data.
void AppendSnapshotImage(const SnapshotStream *stream, std::vector<uint8_t> *out);
// The bytes an image takes when the data is size bytes.
inline size_t SnapshotImageBytes(int size) { return SNAPSHOT_IMAGE_HEAD + (size_t)size; }
// A new stream (capacity = the data size) holding the image's fields and data,
// marked loaded; null when the image is short or its size field disagrees with
// the bytes given (length must hold the head and the data, at most length).
SnapshotStream *DecodeSnapshotImage(const void *image, size_t length);
