#pragma once
// A formatter for formats that come from data (language texts): it takes only the arguments given.
// Each conversion takes the next argument when there is one of its kind; a conversion beyond the
// arguments, of another kind, or one that writes or reads anything else (%n, %p, '*' widths and
// the game conversions) is printed as text. The output is bounded by the buffer.
#include <cstdint>

struct FEFormatArg
{
    enum Kind : uint8_t
    {
        NUMBER,
        REAL,
        TEXT,
    };
    Kind Type = NUMBER;
    int64_t Number = 0;
    double Real = 0.0;
    const char *Text = nullptr;

    FEFormatArg() = default;
    FEFormatArg(int v) : Type(NUMBER), Number(v) {}
    FEFormatArg(unsigned v) : Type(NUMBER), Number(v) {}
    FEFormatArg(long v) : Type(NUMBER), Number(v) {}
    FEFormatArg(unsigned long v) : Type(NUMBER), Number((int64_t)v) {}
    FEFormatArg(double v) : Type(REAL), Real(v) {}
    FEFormatArg(const char *v) : Type(TEXT), Text(v) {}
};

// Copies at most size - 1 characters and always terminates (nothing with no room).
void FECopyText(char *destination, const char *source, int size);

// The length stored (the terminator not counted).
int FEFormatArgs(char *buffer, int size, const char *format, const FEFormatArg *args, int count);
