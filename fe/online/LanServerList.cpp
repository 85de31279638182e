/*
 * Turns the LAN directory's text into server entries. The parser splits the text into lines, hands
 * each to a strict reader, then asks the caller's lookup for an address by the full name and keeps
 * only the entries that get one. No state is held between calls.
 */
#include "fe/online/LanServerList.h"

#include <cstring>

namespace
{
// A decimal number of 1 to 9 digits filling [begin, end); -1 otherwise.
int32_t ReadNumber(const char *begin, const char *end)
{
    // Nine digits keep the value at or below 999999999, so the sum below can't overflow an
    // int32_t. An empty range is refused here too.
    if (end <= begin || end - begin > 9)
        return -1;
    int32_t value = 0;
    for (const char *c = begin; c < end; c++)
    {
        if (*c < '0' || *c > '9')
            return -1;
        value = value * 10 + (*c - '0');
    }
    return value;
}

// One line [begin, end) read into the entry (the address not yet); false when the line is
// not in the list's form. The full name goes to `name`.
bool ReadLine(const char *begin, const char *end, LanServerEntry *entry, char (&name)[LAN_SERVER_NAME_MAX + 1])
{
    const char *tab = (const char *)std::memchr(begin, '\t', (size_t)(end - begin));
    if (tab == nullptr || tab == begin || tab - begin > LAN_SERVER_NAME_MAX)
        return false;
    const char *column = tab + 1;
    const char *columnEnd = (const char *)std::memchr(column, '\t', (size_t)(end - column));
    // The third column may be absent: "Bob<TAB>9900|3" is read as port 9900 with 3 players.
    if (columnEnd == nullptr)
        columnEnd = end;
    if (columnEnd - column > LAN_SERVER_COLUMN_MAX)
        return false;
    const char *bar = (const char *)std::memchr(column, '|', (size_t)(columnEnd - column));
    if (bar == nullptr)
        return false;
    const int32_t port = ReadNumber(column, bar);
    // A second bar counts as a non-digit, so "9900|3|1" gives -1 for the players and the line is
    // refused.
    const int32_t players = ReadNumber(bar + 1, columnEnd);
    if (port < 1 || port > 65535 || players < 0)
        return false;
    std::memcpy(name, begin, (size_t)(tab - begin));
    name[tab - begin] = 0;
    // Only the entry's name is cut; the caller needs the full one for the lookup.
    const size_t shown = (size_t)(tab - begin) < LAN_SERVER_NAME_SHOWN ? (size_t)(tab - begin) : LAN_SERVER_NAME_SHOWN;
    std::memcpy(entry->Name, begin, shown);
    entry->Name[shown] = 0;
    entry->Port = port;
    entry->Players = players;
    entry->Address = 0;
    return true;
}
} // namespace

std::vector<LanServerEntry> ParseLanServerList(const char *text, int size, int count, LanServerLookup lookup,
                                               void *context)
{
    std::vector<LanServerEntry> servers;
    if (text == nullptr || size <= 0 || count <= 0)
        return servers;
    const char *end = (const char *)std::memchr(text, 0, (size_t)size);
    if (end == nullptr)
        end = text + size;
    const char *line = text;
    // Skipped lines count towards the limit as well, so the result can hold fewer than count
    // entries.
    for (int n = 0; n < count && line < end; n++)
    {
        const char *lineEnd = (const char *)std::memchr(line, '\n', (size_t)(end - line));
        if (lineEnd == nullptr)
            lineEnd = end;
        LanServerEntry entry;
        char name[LAN_SERVER_NAME_MAX + 1];
        if (ReadLine(line, lineEnd, &entry, name))
        {
            entry.Address = lookup != nullptr ? lookup(context, name) : 0;
            if (entry.Address != 0)
                servers.push_back(entry);
        }
        line = lineEnd + 1;
    }
    return servers;
}
