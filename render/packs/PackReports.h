#pragma once
// Refusals of pack data, on the alert channel. While a streaming pack's
// header or member is read, every refusal also names the pack's file and, for
// a file served from a memory file, the memory file its data came from, so
// that whoever runs the game knows which file to replace.

// The file whose data is being read (null: data of a bundle, named by the bundle's loader).
void eSetPackSource(const char *fileName);
// Prints one refusal line (the format without its line end), naming the file being read.
void ePackReport(const char *format, ...);
// The same for a line that names its file itself: only the memory file that
// served it is added.
void ePackReportNamed(const char *fileName, const char *format, ...);

// Names the file for the refusals of one read.
struct ePackSourceScope
{
    explicit ePackSourceScope(const char *fileName) { eSetPackSource(fileName); }
    ~ePackSourceScope() { eSetPackSource(nullptr); }
    ePackSourceScope(const ePackSourceScope &) = delete;
    ePackSourceScope &operator=(const ePackSourceScope &) = delete;
};
