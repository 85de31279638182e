#pragma once
// The LAN game list as the LAN directory gives it: one line a server,
// "name<TAB>first|second<TAB>transport<LF>". The first number is the server's lobby port,
// the second the players in its lobby (the list shows it). A line is taken only in that
// form: a name, a second column of at most 15 characters holding two decimal numbers
// around one "|", a port of 1 to 65535; and only when the directory still knows an address
// for its name. Lines in any other form (a text cut short, a record of another kind) are
// not listed.
#include <cstdint>
#include <vector>

enum
{
    LAN_SERVER_NAME_SHOWN = 12, // names are shown cut to this many characters
    LAN_SERVER_COLUMN_MAX = 15, // the second column's longest form
    LAN_SERVER_NAME_MAX = 63,   // longer names are not the directory's
};

struct LanServerEntry
{
    char Name[LAN_SERVER_NAME_SHOWN + 1]; // cut to 12 characters
    int32_t Port;                         // the first number
    int32_t Players;                      // the second number
    uint32_t Address;                     // from the directory, first byte most significant
};

// The address the directory knows for a server's full name; 0 when none.
typedef uint32_t (*LanServerLookup)(void *context, const char *name);

// The servers of the first `count` lines of the text (which ends at its terminator or after
// `size` bytes, whichever comes first), in order; lines not in the form above, and lines
// whose name the lookup does not know, are skipped.
std::vector<LanServerEntry> ParseLanServerList(const char *text, int size, int count, LanServerLookup lookup,
                                               void *context);
