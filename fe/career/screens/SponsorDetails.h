#pragma once
// The sponsor panel of the crib's sponsor screen and of the post-race sponsor screen: the
// sponsor's logo on "OPTION_MASTER", its name, its long description in a scrolling text box over
// "TERMS_1".."TERMS_10" with its side scroll bar, its figures and its short information line.
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/FEScrollingText.h"

#include <cstdint>

class MenuScreen;
struct SponsorRecord;

enum
{
    SPONSOR_DETAILS_LINES = 10,
    SPONSOR_DETAILS_BUFFER = 3072,                          // bytes of 16-bit text
    SPONSOR_DETAILS_MAX_CHARS = SPONSOR_DETAILS_BUFFER / 2 - 1, // 1535 and a terminator
};

enum : uint32_t
{
    SPONSOR_OBJ_LOGO = 0xB04669E3u,   // "OPTION_MASTER"
    SPONSOR_OBJ_NAME = 0xF13F76B4u,
    SPONSOR_OBJ_INFO = 0xF13CEF3Fu,
    SPONSOR_OBJ_BONUS = 0xF25B6BBAu,
    SPONSOR_OBJ_ZEZ_REWARD = 0x7D8E1791u,
    SPONSOR_OBJ_RACE_PAY = 0x195D8D22u,
};

struct SponsorDetails
{
    SponsorDetails() = default;
    SponsorDetails(const SponsorDetails &) = delete;
    SponsorDetails &operator=(const SponsorDetails &) = delete;

    // Binds the text box and the scroll bar of the screen's package.
    void Init(MenuScreen *owner);
    // Shows a sponsor (nothing for null).
    void Show(const SponsorRecord *sponsor);
    // The scroll messages and the mouse.
    void HandleMessage(uint32_t message) { Text.HandleMessage(message); }

    MenuScreen *Owner = nullptr;
    FEScrollingText Text;
    FEScrollBar ScrollBar;
};

// The sponsor's name from the career's string pool; "" when it is not there.
const char *GetSponsorName(const SponsorRecord *sponsor);
// The description label's text as the front end's 16-bit characters, cut to what the text box's
// buffer holds (at most SPONSOR_DETAILS_MAX_CHARS and a terminator); returns its length.
int ConvertSponsorDetails(const char *text, wchar16 out[SPONSOR_DETAILS_MAX_CHARS + 1]);
