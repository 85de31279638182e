/*
 * Maps a message's colour kind to a colour and texture pair through a fixed table, and finds that
 * pair for the newest unread message by walking the mailbox backwards.
 */
#include "fe/career/SMSSenderIcons.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/SMSMailbox.h"

static const SMSColourKind kKinds[8] = {
    {0xFF0E9C0Eu, 0x4B9B8F5Au}, // any other kind
    {0xFFC8C82Du, 0x88C9990Au}, {0xFFD5802Bu, 0x8B2F36EEu}, {0xFFCAF48Au, 0x470222FDu},
    {0xFFCF3030u, 0xA9DFE648u}, {0xFF8080FFu, 0x5D9B6555u}, {0xFF3282C8u, 0x756B5C1Bu},
    {0xFF804AB5u, 0x55476A96u},
};

SMSColourKind GetSMSColourKind(int kind)
{
    // Row 0 doubles as the fallback: 0, a negative kind or 8 all read it, so the index stays
    // inside the table.
    return kind >= 1 && kind <= 7 ? kKinds[kind] : kKinds[0];
}

SMSColourKind GetNewestSenderIcon(const SMSMailbox &mailbox)
{
    // Newest first, down to the oldest entry (the oldest unread message has a sender too).
    const int count = mailbox.Count < SMS_MAILBOX_ENTRIES ? mailbox.Count : SMS_MAILBOX_ENTRIES;
    for (int i = count - 1; i >= 0; i--)
    {
        const SMSMailboxEntry &e = mailbox.Entries[i];
        if (e.Message != nullptr && e.IsUnread())
            return GetSMSColourKind(e.Message->ColourKind);
    }
    return GetSMSColourKind(0);
}
