#pragma once
// Tag-field records: the network library's text records of NAME=value fields,
// one field a line. Lobby commands and replies, messenger messages and
// web-offer script lines all carry their data in them. Every operation works
// in place on a caller's NUL-terminated buffer and allocates nothing;
// writers take the buffer's capacity in bytes, terminator included, and fail
// with -1 leaving the fields as they were.

// The first character of the value of the first field called name (letters
// compared without case; '=' or ':' separates), or null. One blank after
// the separator is skipped.
const char *TagFieldFind(const char *record, const char *name);
// TagFieldFind of name followed by the decimal index ("OPID", 3: "OPID3").
const char *TagFieldFindIndexed(const char *record, const char *name, int index);

// Inserts the field text (up to its first control character), replacing the
// field of the same name; a field starting with '~' always goes to the end.
// Returns the field's length, 0 when the record already held exactly this
// field, -1 on failure.
int TagFieldAppend(char *record, int capacity, const char *text);
// Removes the field called name; 0, or -1 when it is absent.
int TagFieldDelete(char *record, const char *name);
// Copies at most capacity - 1 characters and a terminator; returns the count.
int TagFieldCopy(char *dst, int capacity, const char *src);
// Inserts or replaces each field of source in turn, up to a field beginning
// with '=' or ':'; returns how many were written.
int TagFieldMerge(char *record, int capacity, const char *source);

// Builds a whole record from a format: a blank or control character writes
// one line feed, %a %d %e %f %s write '=' and the encoded address, integer,
// date (0: now), flag set or text, %i names a record and %x copies the
// separator and value of a field of it, %r copies a text unchanged. Returns
// the characters written (no line feed after the last field).
int TagFieldFormat(char *out, int capacity, const char *format, ...);
