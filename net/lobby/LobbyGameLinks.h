#pragma once
// What the lobby reaches of the program: the territory's codes, the version
// text, the settings store, the profile's player name and the career's event
// counts. The program installs them at start-up; until then they answer with
// neutral values (no codes, version "1.0", no stored settings, no events).
struct BitReader;
struct BitWriter;
struct RideInfo;

struct LobbyGameLinks
{
    const char *(*RegionCode)();      // two letters of the territory ("NA", "EU" ...)
    const char *(*CountryCode)();     // for online use, or null
    const char *(*LanguageCode)();    // for online use, or null
    const char *(*ProductCode)();     // the territory's product code, or null
    int (*Territory)();               // -1 when not known
    int (*FrontEndLanguage)();
    void (*VersionText)(char *out, int size);
    // A text of the program's settings store; false when absent.
    bool (*ReadSetting)(const char *name, char *out, int size);
    const char *(*GetPlayerName)();
    void (*SetPlayerName)(const char *name);
    // Events of a career category (0..6) and how many are completed.
    void (*CountEvents)(int category, int *completed, int *events);
    // The online race manager's car packer (full form) and reader.
    void (*PackCar)(BitWriter *writer, const RideInfo *car);
    bool (*ReadCar)(BitReader *reader, RideInfo *car, int flag);
    // The LAN lobby's address text and port (the LAN pages set them); false leaves
    // "127.0.0.1" and 9900.
    bool (*LanLobby)(char *host, int size, int *port);
};

extern LobbyGameLinks gLobbyGameLinks;
void ResetLobbyGameLinks();
