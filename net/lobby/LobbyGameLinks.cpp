#include "net/lobby/LobbyGameLinks.h"

#include <cstdio>

static const char *NoCode()
{
    return nullptr;
}

static const char *NoRegion()
{
    return "NA";
}

static int NoTerritory()
{
    return -1;
}

static int FirstLanguage()
{
    return 0;
}

static void FirstVersion(char *out, int size)
{
    if (out != nullptr && size > 0) std::snprintf(out, (size_t)size, "%d.%d", 1, 0);
}

static bool NoSetting(const char *, char *, int)
{
    return false;
}

static const char *NoName()
{
    return "";
}

static void KeepName(const char *) {}

static void NoEvents(int, int *completed, int *events)
{
    if (completed != nullptr) *completed = 0;
    if (events != nullptr) *events = 0;
}

// Until the program installs the online race's car packer and reader, a
// persona's car description carries no bits and a received one leaves the
// car as it was.
static void PackNothing(BitWriter *, const RideInfo *) {}

static bool ReadNothing(BitReader *, RideInfo *, int)
{
    return false;
}

static bool NoLanLobby(char *, int, int *)
{
    return false;
}

static LobbyGameLinks Neutral()
{
    return {NoRegion, NoCode,   NoCode,   NoCode,      NoTerritory, FirstLanguage, FirstVersion,
            NoSetting, NoName, KeepName, NoEvents, PackNothing, ReadNothing, NoLanLobby};
}

LobbyGameLinks gLobbyGameLinks = Neutral();

void ResetLobbyGameLinks()
{
    gLobbyGameLinks = Neutral();
}
