#pragma once
// The value encodings of tag-field records: writers that encode a value and
// insert NAME=value (a null name empties the record and inserts the value
// alone), readers that decode the value TagFieldFind returned (null stands
// for an absent field and gives the default), and the encoders both the
// writers and TagFieldFormat use.
#include <cstdint>

// Work areas: name, '=', value and terminator of one field.
enum
{
    TAGFIELD_WORK_SMALL = 288,
    TAGFIELD_WORK_STRING = 4608,
    TAGFIELD_WORK_BINARY = 8448,
};

// Encoders: write the value's text into out (terminated) and return its
// length, or -1 when it does not fit.
int TagFieldEncodeString(char *out, int capacity, const char *text);
int TagFieldEncodeInt(char *out, int capacity, int32_t value);
int TagFieldEncodeFlags(char *out, int capacity, uint32_t flags);
int TagFieldEncodeAddress(char *out, int capacity, uint32_t address);
int TagFieldEncodeTag(char *out, int capacity, uint32_t code);
int TagFieldEncodeDate(char *out, int capacity, uint32_t seconds);
int TagFieldEncodeBinary(char *out, int capacity, const void *bytes, int count);
// A masked text (read only by a server that shares the key; null or empty
// takes a fixed two-character default key). Not a protection: the lobby
// link itself is TLS.
int TagFieldEncodeMasked(char *out, int capacity, const char *key, const char *text);

// Writers: what the final TagFieldAppend returns, or -1.
int TagFieldSetString(char *record, int capacity, const char *name, const char *text);
int TagFieldSetInt(char *record, int capacity, const char *name, int32_t value);
int TagFieldSetFlags(char *record, int capacity, const char *name, uint32_t flags);
int TagFieldSetAddress(char *record, int capacity, const char *name, uint32_t address);
int TagFieldSetTag(char *record, int capacity, const char *name, uint32_t code);
int TagFieldSetDate(char *record, int capacity, const char *name, uint32_t seconds);
int TagFieldSetBinary(char *record, int capacity, const char *name, const void *bytes, int count);
int TagFieldSetMasked(char *record, int capacity, const char *name, const char *key, const char *text);

// Readers.
int32_t TagFieldGetInt(const char *value, int32_t defaultValue);
uint32_t TagFieldGetFlags(const char *value, uint32_t defaultValue);
uint32_t TagFieldGetAddress(const char *value, uint32_t defaultValue);
uint32_t TagFieldGetTag(const char *value, uint32_t defaultValue);
// Seconds since 1970; an absent or unreadable value gives the default, or
// the current time when the default is 0.
uint32_t TagFieldGetDate(const char *value, uint32_t defaultValue);
// Characters stored (with dst null: the decoded length), -1 on failure.
int TagFieldGetString(const char *value, char *dst, int capacity, const char *defaultText);
// The index-th item (from 0) of a list separated by delimiter.
int TagFieldGetItem(const char *value, char *dst, int capacity, const char *defaultText, int index, char delimiter);
// Bytes of a '$' hexadecimal or '^' packed value (with dst null: how many it holds), -1 on failure.
int TagFieldGetBinary(const char *value, void *dst, int capacity);
// Numbers of a list into a structure by a layout ("l*": 32-bit numbers);
// returns the bytes the output advanced. A negative size means 65535.
int TagFieldUnpack(const char *value, void *dst, int size, const char *layout);
