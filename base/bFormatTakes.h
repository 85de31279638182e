#pragma once
// Whether a format read from data takes exactly the arguments described by kinds, in order: 'd'
// an int (d, i, u, x, X, o, c), 'f' a double (f, e, g, E, G), 's' a string. A format with a '*'
// field, a size prefix, %n or any other conversion does not match, so a damaged text cannot make
// the printf engine (base/bPrintf.h) read arguments it was not given.
bool bFormatTakes(const char *format, const char *kinds);
