/*
 * Keeps the mailbox as a fixed array filled from the front, with a stored unread count adjusted
 * alongside the flags. The ways to add a message here all end in AddWithTexts, which holds the
 * checks against duplicates and a full array. Delete sets flags and leaves the entry in its slot,
 * so the indexes of other entries do not shift.
 */
#include "fe/career/SMSMailbox.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerLookups.h"

int SMSMailbox::Find(const CareerSMSRecord *message) const
{
    // The second limit keeps the scan inside the array even if Count holds more than 256.
    for (int i = 0; i < Count && i < SMS_MAILBOX_ENTRIES; i++)
    {
        if (Entries[i].Message == message)
            return i;
    }
    return -1;
}

SMSMailboxEntry *SMSMailbox::Add(const CareerSMSRecord *message)
{
    return AddWithTexts(message, 0, 0, 0);
}

SMSMailboxEntry *SMSMailbox::AddWithTexts(const CareerSMSRecord *message, int32_t body, int32_t subject,
                                          int32_t argument)
{
    // Find also sees deleted entries, so a message the player deleted is not delivered again.
    if (message == nullptr || Count < 0 || Count >= SMS_MAILBOX_ENTRIES || Find(message) >= 0)
        return nullptr;
    SMSMailboxEntry *entry = &Entries[Count++];
    *entry = SMSMailboxEntry{};
    entry->Message = message;
    entry->BodyKey = body;
    entry->SubjectKey = subject;
    entry->ArgumentKey = argument;
    UnreadCount++;
    NewMessage = 1;
    return entry;
}

SMSMailboxEntry *SMSMailbox::AddByName(uint32_t hash)
{
    return Add(gCareerLookups.FindSMSRecordByName(hash));
}

SMSMailboxEntry *SMSMailbox::FirstUnread()
{
    for (int i = 0; i < Count && i < SMS_MAILBOX_ENTRIES; i++)
    {
        if (Entries[i].IsUnread())
            return &Entries[i];
    }
    return nullptr;
}

int SMSMailbox::CountUnread(bool cached) const
{
    // The stored count costs nothing to read; the scan below works from the flags and leaves the
    // stored count as it is.
    if (cached)
        return UnreadCount;
    int unread = 0;
    for (int i = 0; i < Count && i < SMS_MAILBOX_ENTRIES; i++)
        unread += Entries[i].IsUnread() ? 1 : 0;
    return unread;
}

void SMSMailbox::Delete(SMSMailboxEntry *entry)
{
    if (entry == nullptr)
        return;
    // Tested before the flags change: afterwards IsUnread is false, which is also why a second
    // Delete does not lower the count again.
    if (entry->IsUnread() && UnreadCount > 0)
        UnreadCount--;
    entry->Deleted = 1;
    entry->Read = 1;
}

void SMSMailbox::ArchiveRead()
{
    for (int i = 0; i < Count && i < SMS_MAILBOX_ENTRIES; i++)
    {
        // Delete sets Read as well, so deleted entries are archived too.
        if (Entries[i].Read != 0)
            Entries[i].Archived = 1;
    }
}

void SMSMailbox::MarkNotified()
{
    for (int i = 0; i < Count && i < SMS_MAILBOX_ENTRIES; i++)
    {
        if (Entries[i].Message != nullptr && Entries[i].Message->NotifyAtOnce != 0)
            Entries[i].Notified = 1;
    }
}

SMSMailboxEntry *SMSMailbox::GetEntry(int index)
{
    if (index < 0 || index >= Count || index >= SMS_MAILBOX_ENTRIES)
        return nullptr;
    return &Entries[index];
}

uint32_t SMSMailboxEntry::GetSenderLabel() const
{
    return Message != nullptr ? Message->SenderLabel : 0;
}
