#pragma once
// The sender icon of a text message: its record's colour kind gives the phone icon's colour and
// the icon texture the in-race HUD shows for the newest unread message.
#include <cstdint>

struct SMSMailbox;

struct SMSColourKind
{
    uint32_t Colour;  // 0xAARRGGBB, alpha 255
    uint32_t Icon;    // texture hash
};

// Kinds 1 to 7 have their own colour and icon; any other kind shares one.
SMSColourKind GetSMSColourKind(int kind);

// The colour kind of the newest message neither read nor deleted (the table's shared row when
// there is none): its icon texture and tint. Always answers.
SMSColourKind GetNewestSenderIcon(const SMSMailbox &mailbox);
