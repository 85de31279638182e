// The texts of the mailbox's messages: a message's own subject and body by its name, or the
// generated texts of a task message with their argument.
#include "fe/career/SMSMailbox.h"

#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "fe/career/CareerDatabase.h"
#include "feng/text/LocalisedText.h"

#include <cstring>

// These pick the text variants in AddTaskMessage by rotation. The generic counter is shared by
// performance and visual tasks, so a message of one kind also moves the other kind's rotation on.
static int sMagazineMessageCount = 0;
static int sGenericMessageCount = 0;

void ResetSMSTextCounters()
{
    sMagazineMessageCount = 0;
    sGenericMessageCount = 0;
}

static bool StartsWith(const char *text, const char *prefix)
{
    // Compares just the prefix's length; an empty text does not match a prefix that has
    // characters.
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The language text of a label written with the argument text in place of its first "%s"; the
// text is data, so nothing else in it is taken as a format.
static void FormatWithArgument(char *buffer, int size, uint32_t format, uint32_t argument)
{
    char argumentText[SMS_ARGUMENT_TEXT];
    CopyLanguageString(argumentText, sizeof(argumentText), argument);
    const char *text = GetLanguageString(format);
    // A missing text becomes an empty one, so the loop ends at once and the buffer gets just its
    // terminator.
    if (text == nullptr)
        text = "";
    int out = 0;
    bool substituted = false;
    // The limit size - 1 keeps a byte for the terminator, so size must be at least 1, which
    // GetSubject and GetBody check. With size 8, "Buy %s!" and the argument "Turbo" give "Buy
    // Tur".
    for (const char *p = text; *p != 0 && out < size - 1; p++)
    {
        if (!substituted && p[0] == '%' && p[1] == 's')
        {
            for (const char *a = argumentText; *a != 0 && out < size - 1; a++)
                buffer[out++] = *a;
            substituted = true;
            // Steps onto the "s", and the loop's own step then passes it. A later "%s" is copied
            // as ordinary text.
            p++;
            continue;
        }
        buffer[out++] = *p;
    }
    buffer[out] = 0;
}

// The language text of "<name><suffix>" of the entry's message; empty without a name.
static void CopyNamedText(char *buffer, int size, const char *name, const char *suffix)
{
    // The joined label must fit in 95 characters, since the hash finds the text by the whole
    // label, suffix included.
    char label[96];
    bSNPrintf(label, sizeof(label), "%s%s", name, suffix);
    CopyLanguageString(buffer, size, bStringHash(label));
}

static const char *MessageName(const SMSMailboxEntry &entry)
{
    // The result is never null, so callers can compare and print it without a test.
    const char *name = entry.Message != nullptr ? GetCareerString(entry.Message->NameOffset) : nullptr;
    return name != nullptr ? name : "";
}

void SMSMailboxEntry::GetSubject(char *buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    // A generated subject goes before the message's name. Subject and body keys are tested
    // separately, each in its own method.
    if (SubjectKey != 0)
    {
        FormatWithArgument(buffer, size, (uint32_t)SubjectKey, (uint32_t)ArgumentKey);
        return;
    }
    const char *name = MessageName(*this);
    // The messages with this prefix share one subject: SMS_CAR_UNLOCK_7 shows the text of
    // SMS_CAR_UNLOCK_1_SUBJECT.
    if (StartsWith(name, "SMS_CAR_UNLOCK_"))
        CopyLanguageString(buffer, size, bStringHash("SMS_CAR_UNLOCK_1_SUBJECT"));
    else
        CopyNamedText(buffer, size, name, "_SUBJECT");
}

void SMSMailboxEntry::GetBody(char *buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    if (BodyKey != 0)
    {
        FormatWithArgument(buffer, size, (uint32_t)BodyKey, (uint32_t)ArgumentKey);
        return;
    }
    const char *name = MessageName(*this);
    // Two families of messages share a body. The second has no such case in GetSubject, so its
    // subjects go by the full name.
    if (StartsWith(name, "SMS_CAR_UNLOCK_"))
        CopyLanguageString(buffer, size, bStringHash("SMS_CAR_UNLOCK_1_BODY"));
    else if (StartsWith(name, "ENGAGE_TIPS_AUTO"))
        CopyLanguageString(buffer, size, bStringHash("ENGAGE_TIPS_AUTO_BODY"));
    else
        CopyNamedText(buffer, size, name, "_BODY");
}

// The argument of a visual task's texts: the label of its first category's kind of part.
static uint32_t VisualCategoryLabel(int category)
{
    // The values are ready language keys, passed on as the argument that replaces "%s"; a category
    // without a case gives 0.
    switch (category)
    {
    case 11: return 0x028F7092u;
    case 12: return 0xbb034ea6u;
    case 13: return 0x0294D2A3u;
    case 22: return 0x945E9BC5u;
    case 62: return 0x78DEEA1Cu;
    default: return 0;
    }
}

static uint32_t NumberedLabel(const char *format, int n)
{
    char label[64];
    // The format must take exactly one int: "SMS_PERF_GENERIC_%d_BODY" with 2 gives the hash of
    // "SMS_PERF_GENERIC_2_BODY".
    bSNPrintf(label, sizeof(label), format, n);
    return bStringHash(label);
}

SMSMailboxEntry *SMSMailbox::AddTaskMessage(const CareerTaskRecord *task)
{
    if (task == nullptr)
        return nullptr;
    const CareerSMSRecord *message = FindSMSRecordByName(task->SMSKey);
    if (message == nullptr)
        return nullptr;
    uint32_t body = 0, subject = 0, argument = 0;
    const CareerShowcaseItem *item = task->ShowcaseKey != 0 ? FindShowcaseItem(task->ShowcaseKey) : nullptr;
    // A showcase item that is found decides the texts whatever the task's MessageKind is.
    if (item != nullptr)
    {
        // Counter values 0, 1, 2 give variants 1, 2, 1.
        const int n = sMagazineMessageCount % 2 + 1;
        body = NumberedLabel("SMS_MAG_GENERIC_BODY_%d", n);
        subject = NumberedLabel("SMS_MAG_GENERIC_SUBJ_%d", n);
        argument = bStringHashAppend("_TITLE", item->SubjectKey);
        sMagazineMessageCount++;
    }
    else if (task->MessageKind == 2)
    {
        // Variants 1 to 3: a counter of 4 gives 4 % 3 + 1 = 2. For a visual task the same counter
        // would give 4 % 5 + 1 = 5.
        const int n = sGenericMessageCount % 3 + 1;
        body = NumberedLabel("SMS_PERF_GENERIC_%d_BODY", n);
        subject = NumberedLabel("SMS_PERF_GENERIC_%d_SUBJECT", n);
        sGenericMessageCount++;
    }
    else if (task->MessageKind == 1)
    {
        const int n = sGenericMessageCount % 5 + 1;
        body = NumberedLabel("SMS_VISUAL_GENERIC_%d_BODY", n);
        subject = NumberedLabel("SMS_VISUAL_GENERIC_%d_SUBJECT", n);
        argument = VisualCategoryLabel(task->Categories[0]);
        sGenericMessageCount++;
    }
    // A task that matched no branch passes zeros, so the entry shows the message's own texts. The
    // counters have already moved on here, so a message refused as a duplicate still uses up a
    // variant.
    return AddWithTexts(message, (int32_t)body, (int32_t)subject, (int32_t)argument);
}
