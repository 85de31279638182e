#pragma once
// The words and codes that introduce the game to the lobby: the product and
// platform words, the territory's stock and product codes, and the version
// record the lobby client sends ahead of the login.

const char *GetProductWord();    // "qrv"
const char *GetPlatformWord();   // "pc"
const char *GetProductTitle();   // "Vexorun": the game's name in the texts others see
// The stock code of a territory (European territories by front-end language
// 0..7, 6 and 7 sharing one); null for an unlisted territory or language.
const char *GetTerritoryStockCodeFor(int territory, int language);
const char *GetTerritoryStockCode();
const char *GetTerritoryProductCode();
// REGN CLST NETV [FROM] [LANG] MID PROD VERS PCOD [SKU]; the characters written.
int BuildLobbyVersionRecord(char *out, int capacity);
