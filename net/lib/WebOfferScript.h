#pragma once
// The web-offer script interpreter: walks the blocks of a server-supplied
// script (each block "%{label", a tag-field record with its CMD, "%}"),
// fills the display records the game's screens show, follows the navigation
// keys when a button is pressed or a web request ends, and runs the requests
// of http blocks through the HTTP client, whose responses are script text
// that joins the running script. Order forms (CMD=card) are passed to the
// game, which ends the script there: no card data is collected or posted.
#include <cstdint>

struct HttpClient;

enum
{
    kWebOfferDefaultBuffer = 153600,
    kWebOfferMinimumBuffer = 4096,
    kWebOfferMaximumBuffer = 1000000,
    kWebOfferParamsSize = 256,
    kWebOfferBlockSize = 1024,
    kWebOfferClientBuffer = 4096,
    kWebOfferZezLength = 255,
};

// Request states.
enum
{
    WEBOFFER_REQUEST_NONE = 0,
    WEBOFFER_REQUEST_HEADER = 1,
    WEBOFFER_REQUEST_BODY = 2,
    WEBOFFER_REQUEST_SUCCEEDED = 3,
    WEBOFFER_REQUEST_FAILED = 4,
};

struct WebOfferScript
{
    char *Script;             // BufferSize bytes and a terminator
    int32_t BufferSize;
    int32_t ExitCode;
    char Params[kWebOfferParamsSize];
    uint32_t Command;
    char Block[kWebOfferBlockSize];
    // Offsets into Script; -1 for none.
    int32_t Cursor;           // where the search for the next block starts (-1: the script has ended)
    int32_t BlockStart;       // first character after "%{"
    int32_t BlockEnd;         // the "%}"
    int32_t BodyStart;
    int32_t BodyEnd;          // the next "%{", overwritten by a terminator while the block is current
    int32_t BodyCut;          // 1 while BodyEnd holds that terminator
    HttpClient *Client;
    int32_t Response;         // where the next response byte goes
    int32_t ResponseStart;
    int32_t ResponseRoom;
    uint32_t TimeoutDeadline;
    uint32_t DisplayDeadline;
    int32_t RequestState;
};

struct WebOfferButtonData
{
    char Kind;   // 0 no button, ' ' plain, '^' submits the screen's entry
    char Label[40];
    uint8_t Reserved[4];
};

struct WebOfferColour
{
    uint8_t Red, Green, Blue, Alpha;
};

struct WebOfferWaitData
{
    char Title[64];
    char Message[512];
    WebOfferColour Colour;
    WebOfferButtonData Button1;
};

struct WebOfferAlertData
{
    char Title[64];
    char Message[512];
    WebOfferColour Colour;
    WebOfferButtonData Buttons[4];
};

struct WebOfferPromoData
{
    char Title[64];
    char Message[512];
    WebOfferColour Colour;
    WebOfferButtonData Buttons[4];
    char Promo[51];
};

// An order form is shown with its texts and buttons only.
struct WebOfferCardData
{
    char Title[64];
    char Message[512];
    WebOfferColour Colour;
    WebOfferButtonData Buttons[4];
};

struct WebOfferMenuData
{
    char Title[64];
    WebOfferButtonData Buttons[4];
};

// The caller's account values (fixed-width texts).
struct WebOfferAccount
{
    char Persona[20];
    char Favt[32];
    char Product[32];
    char Platform[32];
    char Language[4];
    char Country[4];
    char ProductCode[32];
    char LoginKey[40];
};

// A buffer size of 0 gives 153600; others are clamped to 4096..1000000.
WebOfferScript *WebOfferCreate(int bufferSize);
int WebOfferDestroy(WebOfferScript *script);
void WebOfferSetParams(WebOfferScript *script, const WebOfferAccount *account);
// A text beginning "http://" or "https://" becomes one http block that GETs it.
void WebOfferLoad(WebOfferScript *script, const char *text);
// The current block's command code (its CMD, first character most
// significant), or null when the script has ended.
const uint32_t *WebOfferNextBlock(WebOfferScript *script);
int WebOfferExitCode(const WebOfferScript *script);
void WebOfferGetWait(WebOfferScript *script, WebOfferWaitData *out);
void WebOfferGetAlert(WebOfferScript *script, WebOfferAlertData *out);
void WebOfferGetPromo(WebOfferScript *script, WebOfferPromoData *out);
void WebOfferGetCard(WebOfferScript *script, WebOfferCardData *out);
// Fills the menu and returns the block's body text.
const char *WebOfferGetMenu(WebOfferScript *script, WebOfferMenuData *out);
void WebOfferPutPromo(WebOfferScript *script, const WebOfferPromoData *data);
void WebOfferPressButton(WebOfferScript *script, int button);
void WebOfferStartHttp(WebOfferScript *script);
// 0 while the request runs; once it has ended, 1 when the display time is over.
int WebOfferPollHttp(WebOfferScript *script);

// Readers of the current block, shared with the tests.
void WebOfferGetButton(const WebOfferScript *script, int n, WebOfferButtonData *out);
WebOfferColour WebOfferReadColour(const char *text);
// Replaces each "$NAME$" of zez (at most 255 characters) by the value of
// NAME in record; the search goes on after each inserted value, so a value
// is never substituted again.
void WebOfferSubstitute(char *zez, int capacity, const char *record);
