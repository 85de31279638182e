/*
 * Interprets a script of "%{ ... %}" blocks held in one text buffer: WebOfferNextBlock copies the
 * next record into Block, the getters turn that copy into display data, and a button press or an
 * ended web request moves Cursor to the block that follows. The caller loads a text, then repeats:
 * fetch a block, show it, and either press a button or start the request and poll it until it
 * reports 1. A response is written into the same buffer behind the current block, so it can be
 * walked like the rest of the script. The offsets all refer to that buffer, so code that moves or
 * replaces text must adjust or forget them. Cursor at -1 means that the script has ended.
 */
#include "net/lib/WebOfferScript.h"

#include "net/lib/HttpClient.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSocket.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

enum
{
    // Longest target or label handled; a longer one is cut. Pattern buffers add 3 to it: two for
    // "%{" and one for the terminator.
    kTargetLength = 61,
    kRequestRecord = 4096,
    kMinimumRoom = 256,
};

WebOfferScript *WebOfferCreate(int bufferSize)
{
    if (bufferSize == 0) bufferSize = kWebOfferDefaultBuffer;
    if (bufferSize < kWebOfferMinimumBuffer) bufferSize = kWebOfferMinimumBuffer;
    if (bufferSize > kWebOfferMaximumBuffer) bufferSize = kWebOfferMaximumBuffer;
    WebOfferScript *script = (WebOfferScript *)NetAlloc((int)sizeof(WebOfferScript));
    if (script == nullptr) return nullptr;
    std::memset(script, 0, sizeof(*script));
    // One byte more than BufferSize, so a terminator at offset BufferSize is still inside the
    // allocation.
    script->Script = (char *)NetAlloc(bufferSize + 1);
    script->Client = script->Script != nullptr ? HttpCreate(kWebOfferClientBuffer) : nullptr;
    if (script->Client == nullptr)
    {
        FreeMemoryThunk(script->Script);
        FreeMemoryThunk(script);
        return nullptr;
    }
    script->BufferSize = bufferSize;
    script->Script[0] = 0;
    // Nothing is loaded yet, so WebOfferNextBlock returns null until WebOfferLoad sets the cursor
    // to 0.
    script->Cursor = -1;
    script->BodyStart = script->BodyEnd = -1;
    return script;
}

int WebOfferDestroy(WebOfferScript *script)
{
    if (script == nullptr) return 0;
    HttpDestroy(script->Client);
    FreeMemoryThunk(script->Script);
    FreeMemoryThunk(script);
    return 0;
}

void WebOfferSetParams(WebOfferScript *script, const WebOfferAccount *account)
{
    if (script == nullptr || account == nullptr) return;
    struct Field
    {
        const char *Name;
        const char *Text;
        int Width;
    };
    const Field fields[] = {
        {"PERS", account->Persona, (int)sizeof(account->Persona)},
        {"FAVT", account->Favt, (int)sizeof(account->Favt)},
        {"PROD", account->Product, (int)sizeof(account->Product)},
        {"PLAT", account->Platform, (int)sizeof(account->Platform)},
        {"LANG", account->Language, (int)sizeof(account->Language)},
        {"FROM", account->Country, (int)sizeof(account->Country)},
        {"LKEY", account->LoginKey, (int)sizeof(account->LoginKey)},
    };
    // Emptied first, so a second call replaces the earlier account values entirely.
    script->Params[0] = 0;
    for (const Field &f : fields)
    {
        char text[64];
        // The account fields are fixed-width and may fill their array with no terminator, so the
        // width bounds the read. The widest is 40 characters, which fits the 64-byte copy.
        std::snprintf(text, sizeof(text), "%.*s", f.Width, f.Text);
        TagFieldSetString(script->Params, kWebOfferParamsSize, f.Name, text);
    }
}

// The current block's place in the script is forgotten once the text it
// stood in is replaced: a later press then writes nothing back.
static void ForgetBlockPlace(WebOfferScript *script)
{
    script->BlockStart = script->BlockEnd = -1;
    script->BodyStart = script->BodyEnd = -1;
    // Cleared without writing the '%' back: the offset belonged to the replaced text, and a later
    // restore would damage the new one.
    script->BodyCut = 0;
}

// Ends the script by emptying its text, but leaves Block and ExitCode alone, so the last block and
// the exit code can still be read. The buffer stays allocated for another load.
static void EndScript(WebOfferScript *script)
{
    script->Script[0] = 0;
    script->Cursor = -1;
    ForgetBlockPlace(script);
}

// The script is ended before the text is looked at, so a null or too long text leaves an ended
// script rather than the previous one. Text must not point into the script's own buffer, which is
// emptied before the copy.
void WebOfferLoad(WebOfferScript *script, const char *text)
{
    if (script == nullptr) return;
    EndScript(script);
    script->ExitCode = 0;
    script->RequestState = WEBOFFER_REQUEST_NONE;
    if (text == nullptr) return;
    const bool address = std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0;
    if (address)
    {
        // One line of address: a line break would end the field early.
        int n = 0;
        while (text[n] != 0 && text[n] != '\n' && text[n] != '\r') n++;
        // Measured before it is written: a block cut short would lose its "%}" and could not be
        // read.
        const int length = std::snprintf(nullptr, 0, "%%{ CMD=http ZEZ-GET=%.*s\n%%}", n, text);
        if (length >= script->BufferSize) return;
        std::snprintf(script->Script, (size_t)script->BufferSize + 1, "%%{ CMD=http ZEZ-GET=%.*s\n%%}", n, text);
    }
    else
    {
        const size_t length = std::strlen(text);
        if (length >= (size_t)script->BufferSize) return;
        std::memcpy(script->Script, text, length + 1);
    }
    script->Cursor = 0;
}

// Puts back the '%' that the current block's body end had given up.
static void RestoreBodyEnd(WebOfferScript *script)
{
    if (script->BodyCut) script->Script[script->BodyEnd] = '%';
    script->BodyCut = 0;
}

// The search stops at the first terminator. While a body end is cut, nothing behind it can be
// found, so callers that search the whole script restore it first.
static int Find(const WebOfferScript *script, int from, const char *pattern)
{
    const char *found = std::strstr(script->Script + from, pattern);
    return found != nullptr ? (int)(found - script->Script) : -1;
}

// Copies the record between the markers and notes where it stood. In "%{ CMD=menu %}", a line
// break and "Hi%{", BlockStart is 2, BlockEnd and Cursor are 12, BodyStart is 15 after the white
// space is skipped, and BodyEnd is 17. A missing marker, a record without CMD or one of 1024
// characters or more ends the script.
const uint32_t *WebOfferNextBlock(WebOfferScript *script)
{
    if (script == nullptr) return nullptr;
    RestoreBodyEnd(script);
    if (script->Cursor < 0) return nullptr;
    const int open = Find(script, script->Cursor, "%{");
    const int close = open >= 0 ? Find(script, open + 2, "%}") : -1;
    if (close < 0 || close - (open + 2) >= kWebOfferBlockSize)
    {
        script->Cursor = -1;
        return nullptr;
    }
    std::memcpy(script->Block, script->Script + open + 2, (size_t)(close - open - 2));
    script->Block[close - open - 2] = 0;
    const char *command = TagFieldFind(script->Block, "CMD");
    if (command == nullptr)
    {
        script->Cursor = -1;
        return nullptr;
    }
    // Packs up to four characters, stopping at a space, control character or terminator: "http"
    // gives 0x68747470, and "ab" gives 0x6162 with the upper bytes zero.
    uint32_t code = 0;
    for (int i = 0; i < 4 && (unsigned char)command[i] > ' '; i++) code = code << 8 | (unsigned char)command[i];
    script->Command = code;
    script->BlockStart = open + 2;
    script->BlockEnd = close;
    // Left on the "%}", so the next search starts behind this record; the target "$next" relies on
    // this and leaves the cursor as it is.
    script->Cursor = close;
    int body = close + 2;
    while (script->Script[body] >= 1 && script->Script[body] <= 32) body++;
    script->BodyStart = body;
    // The next block's '%' is overwritten so that the body can be handed out in place as a
    // terminated string. With no next block the body simply runs to the end of the script.
    const int next = Find(script, body, "%{");
    if (next >= 0)
    {
        script->BodyEnd = next;
        script->Script[next] = 0;
        script->BodyCut = 1;
    }
    else
        script->BodyEnd = body;
    return &script->Command;
}

int WebOfferExitCode(const WebOfferScript *script)
{
    return script != nullptr ? script->ExitCode : 0;
}

WebOfferColour WebOfferReadColour(const char *text)
{
    uint32_t value = 0;
    if (text != nullptr && *text != 0)
        for (const char *p = text;;)
        {
            value = value << 8 | ((uint32_t)std::strtoul(p, nullptr, 10) & 255u);
            p = std::strchr(p, '.');
            if (p == nullptr) break;
            p++;
        }
    if (value != 0 && value < (1u << 24)) value |= 0xFF000000u;
    return WebOfferColour{(uint8_t)(value >> 16), (uint8_t)(value >> 8), (uint8_t)value, (uint8_t)(value >> 24)};
}

// Kind stays 0 when the button is absent or has an empty label without '^'. A '^' with no label
// still counts as a button.
void WebOfferGetButton(const WebOfferScript *script, int n, WebOfferButtonData *out)
{
    std::memset(out, 0, sizeof(*out));
    // The '^' of a submitting button is read before the value is decoded
    // (a value beginning '^' would otherwise be taken as packed bytes).
    const char *value = TagFieldFindIndexed(script->Block, "BTN", n);
    if (value == nullptr) return;
    const bool submits = *value == '^';
    char label[64];
    if (TagFieldGetString(value + (submits ? 1 : 0), label, sizeof(label), "") < 0) label[0] = 0;
    if (label[0] == 0 && !submits) return;
    out->Kind = submits ? '^' : ' ';
    std::snprintf(out->Label, sizeof(out->Label), "%.39s", label);
}

// Title must have room for 64 bytes. Menus pass null for message and colour, which skips those
// fields.
static void ReadCommon(const WebOfferScript *script, char *title, char *message, int messageSize, WebOfferColour *colour)
{
    TagFieldReadText(script->Block, "TITLE", title, 64);
    if (message != nullptr) TagFieldReadText(script->Block, "MESG", message, messageSize);
    if (colour != nullptr)
    {
        char text[64];
        TagFieldReadText(script->Block, "MESG-RGB", text, sizeof(text));
        *colour = WebOfferReadColour(text);
    }
}

static void ReadButtons(const WebOfferScript *script, WebOfferButtonData *buttons)
{
    for (int i = 0; i < 4; i++) WebOfferGetButton(script, i + 1, &buttons[i]);
}

void WebOfferGetWait(WebOfferScript *script, WebOfferWaitData *out)
{
    std::memset(out, 0, sizeof(*out));
    ReadCommon(script, out->Title, out->Message, (int)sizeof(out->Message), &out->Colour);
    if (out->Message[0] == 0) std::strcpy(out->Message, "PLEASE WAIT");
    WebOfferGetButton(script, 1, &out->Button1);
}

void WebOfferGetAlert(WebOfferScript *script, WebOfferAlertData *out)
{
    std::memset(out, 0, sizeof(*out));
    ReadCommon(script, out->Title, out->Message, (int)sizeof(out->Message), &out->Colour);
    ReadButtons(script, out->Buttons);
    // An alert has at least one button, so the user can go on. Pressing this default one as button
    // 1 follows BTN1-GOTO, then DEFAULT-GOTO, and otherwise goes to the next block.
    if (out->Buttons[0].Kind == 0)
    {
        out->Buttons[0].Kind = ' ';
        std::strcpy(out->Buttons[0].Label, "OK");
    }
}

void WebOfferGetPromo(WebOfferScript *script, WebOfferPromoData *out)
{
    std::memset(out, 0, sizeof(*out));
    ReadCommon(script, out->Title, out->Message, (int)sizeof(out->Message), &out->Colour);
    ReadButtons(script, out->Buttons);
    TagFieldReadText(script->Block, "PROMO", out->Promo, sizeof(out->Promo));
}

void WebOfferGetCard(WebOfferScript *script, WebOfferCardData *out)
{
    std::memset(out, 0, sizeof(*out));
    ReadCommon(script, out->Title, out->Message, (int)sizeof(out->Message), &out->Colour);
    ReadButtons(script, out->Buttons);
}

// The returned body points into the script buffer. It holds only while the block is current: the
// next fetch or a press puts the '%' back, and the string then runs on into the following block.
const char *WebOfferGetMenu(WebOfferScript *script, WebOfferMenuData *out)
{
    std::memset(out, 0, sizeof(*out));
    ReadCommon(script, out->Title, nullptr, 0, nullptr);
    ReadButtons(script, out->Buttons);
    if (script->BodyStart < 0 || script->Cursor < 0) return "";
    return script->Script + script->BodyStart;
}

// Changes only the copy in Block. WebOfferPressButton writes that copy into the script, so the
// code must be stored before the press.
void WebOfferPutPromo(WebOfferScript *script, const WebOfferPromoData *data)
{
    if (script == nullptr || data == nullptr) return;
    char promo[sizeof(data->Promo) + 1];
    std::snprintf(promo, sizeof(promo), "%.*s", (int)sizeof(data->Promo), data->Promo);
    TagFieldSetString(script->Block, kWebOfferBlockSize, "PROMO", promo);
}

// Goes to the target; response: the start of the response just received, or -1.
static void FollowTarget(WebOfferScript *script, const char *target, int response)
{
    // Only the first four letters after '$' are lowered, enough for "$HTTP" or "$EXIT=" to match;
    // block labels keep their case.
    char word[kTargetLength + 1];
    std::snprintf(word, sizeof(word), "%s", target);
    if (word[0] == '$')
        for (int i = 1; i <= 4 && word[i] != 0; i++)
            if (word[i] >= 'A' && word[i] <= 'Z') word[i] = (char)(word[i] - 'A' + 'a');
    // Continues at the response and keeps the earlier text in front of it, where its labels can
    // still be reached. Without a response there is nowhere to go and the script ends.
    if (std::strcmp(word, "$http") == 0)
    {
        if (response >= 0)
            script->Cursor = response;
        else
            EndScript(script);
    }
    else if (std::strcmp(word, "$home") == 0)
    {
        RestoreBodyEnd(script);
        if (response >= 0)
        {
            // The response becomes the whole script. Source and destination may overlap, hence
            // memmove, and the extra byte carries the terminator along. Without a response,
            // "$home" just restarts at the first block.
            const size_t length = std::strlen(script->Script + response);
            std::memmove(script->Script, script->Script + response, length + 1);
            ForgetBlockPlace(script);
        }
        script->Cursor = 0;
    }
    else if (std::strcmp(word, "$quit") == 0)
        EndScript(script);
    else if (std::strncmp(word, "$exit=", 6) == 0)
    {
        // The code outlives the script's end: after "$exit=7" WebOfferExitCode returns 7 until the
        // next load resets it.
        script->ExitCode = (int)std::strtol(word + 6, nullptr, 10);
        EndScript(script);
    }
    else if (word[0] == 0 || std::strcmp(word, "$next") == 0)
    {
        // The search goes on from the current block.
    }
    else
    {
        char pattern[kTargetLength + 3];
        std::snprintf(pattern, sizeof(pattern), "%%{%s", word);
        // Without this the search would stop at the current body's end and miss later blocks. It
        // starts at offset 0, so a target may also lead backwards. The label is matched by its
        // leading characters, and the first match wins.
        RestoreBodyEnd(script);
        const int found = Find(script, 0, pattern);
        if (found >= 0)
            script->Cursor = found;
        else
            EndScript(script);
    }
}

// Follows the value of the first of the keys present in the block.
static void WebOfferGoto(WebOfferScript *script, const char *key1, const char *key2, const char *key3, int response)
{
    // The first key present decides, even when its value is empty. An empty target, like having
    // none of the keys, means going on to the next block.
    char target[kTargetLength + 1] = "";
    for (const char *key : {key1, key2, key3})
        if (key != nullptr && TagFieldFind(script->Block, key) != nullptr)
        {
            TagFieldReadText(script->Block, key, target, sizeof(target));
            break;
        }
    FollowTarget(script, target, response);
}

// Records the press in the block, writes the block back into the script and then follows the
// button's target. A number outside 1 to 4 ends the script.
void WebOfferPressButton(WebOfferScript *script, int button)
{
    if (script == nullptr) return;
    if (button < 1 || button > 4 || script->Cursor < 0)
    {
        EndScript(script);
        return;
    }
    TagFieldSetInt(script->Block, kWebOfferBlockSize, "ACTION", button);
    // Must come before the length is taken: strlen would stop at the cut body end, and the text
    // behind it would be left out of the move.
    RestoreBodyEnd(script);
    // The block's text in the script becomes the record, so that later
    // blocks read what was pressed and entered here.
    const int total = (int)std::strlen(script->Script);
    // A real block has "%{" in front of it, so its start is at least 2; this also rejects the -1
    // of a forgotten place. The target is followed even when nothing is written back.
    if (script->BlockStart >= 2 && script->BlockEnd >= script->BlockStart && script->BlockEnd <= total)
    {
        const int oldLength = script->BlockEnd - script->BlockStart;
        const int newLength = (int)std::strlen(script->Block);
        if (total - oldLength + newLength >= script->BufferSize)
        {
            EndScript(script);
            return;
        }
        // The tail moves first, terminator included, because a longer record copied first would
        // overwrite it.
        std::memmove(script->Script + script->BlockStart + newLength, script->Script + script->BlockEnd,
                     (size_t)(total - script->BlockEnd + 1));
        std::memcpy(script->Script + script->BlockStart, script->Block, (size_t)newLength);
        // A record at offset 2 that grows from 10 to 19 characters has a shift of 9, so BlockEnd
        // and a cursor standing on it go from 12 to 21.
        const int shift = newLength - oldLength;
        if (script->Cursor >= script->BlockEnd) script->Cursor += shift;   // the text behind the block moved
        script->BlockEnd += shift;
        script->BodyStart += shift;
        script->BodyEnd += shift;
    }
    char key[16];
    std::snprintf(key, sizeof(key), "BTN%d-GOTO", button);
    WebOfferGoto(script, key, "DEFAULT-GOTO", nullptr, -1);
}

// With LANG holding "en", "a=$LANG$&b=1" becomes "a=en&b=1": 12 characters less 6 for the name and
// its signs plus 2 for the value, and the search resumes at offset 4. A '$' without a partner, or
// a name of 64 characters or more, ends the work.
void WebOfferSubstitute(char *zez, int capacity, const char *record)
{
    int from = 0;
    for (;;)
    {
        char *first = std::strchr(zez + from, '$');
        if (first == nullptr) return;
        char *second = std::strchr(first + 1, '$');
        if (second == nullptr) return;
        const int nameLength = (int)(second - first - 1);
        if (nameLength >= 64) return;
        char name[64];
        std::memcpy(name, first + 1, (size_t)nameLength);
        name[nameLength] = 0;
        char value[64] = "";
        char decoded[64];
        TagFieldReadText(record, name, decoded, sizeof(decoded));
        char encoded[256];
        // The value goes in as TagFieldEncodeString writes it, less the surrounding quotes and
        // trailing spaces, and at most 63 characters long. If encoding fails the name is replaced
        // by nothing.
        if (TagFieldEncodeString(encoded, sizeof(encoded), decoded) >= 0)
        {
            const char *bare = encoded[0] == '"' ? encoded + 1 : encoded;
            int n = 0;
            while (bare[n] != 0 && bare[n] != '"' && n < 63)
            {
                value[n] = bare[n];
                n++;
            }
            while (n > 0 && value[n - 1] == ' ') n--;
            value[n] = 0;
        }
        const int valueLength = (int)std::strlen(value);
        const int length = (int)std::strlen(zez);
        const int newLength = length - (nameLength + 2) + valueLength;
        // The result must fit both the caller's buffer and the 255-character limit. Otherwise the
        // earlier replacements stay and this name and the later ones are left unreplaced.
        if (newLength >= capacity || newLength > kWebOfferZezLength) return;
        std::memmove(first + valueLength, second + 1, std::strlen(second + 1) + 1);
        std::memcpy(first, value, (size_t)valueLength);
        from = (int)(first - zez) + valueLength;
    }
}

// The text of the block labelled label (after the label, up to its "%}").
static bool LabelledBlock(const WebOfferScript *script, const char *label, char *out, int capacity)
{
    // Searches from the start of the script. WebOfferStartHttp cuts the script before it calls
    // this, so only the current block and those before it can be found, with whatever presses
    // wrote into them. A block that does not fit leaves out untouched.
    char pattern[kTargetLength + 3];
    std::snprintf(pattern, sizeof(pattern), "%%{%s", label);
    const char *start = std::strstr(script->Script, pattern);
    if (start == nullptr) return false;
    start += std::strlen(pattern);
    const char *end = std::strstr(start, "%}");
    const int length = end != nullptr ? (int)(end - start) : (int)std::strlen(start);
    if (length >= capacity) return false;
    std::memcpy(out, start, (size_t)length);
    out[length] = 0;
    return true;
}

// A request that cannot start ends the script without following FAILURE-GOTO. Polling still
// returns 1 once the display deadline is reached.
static void FailAtOnce(WebOfferScript *script)
{
    script->RequestState = WEBOFFER_REQUEST_NONE;
    EndScript(script);
}

void WebOfferStartHttp(WebOfferScript *script)
{
    if (script == nullptr || script->Cursor < 0 || script->Command != NET_TAG('h', 't', 't', 'p')) return;
    const uint32_t now = NetTickCount();
    // Both deadlines start as already reached, so a failure before the real ones are set does not
    // hold up the poll.
    script->TimeoutDeadline = script->DisplayDeadline = now;
    // The response follows the terminator behind the block's body; whatever
    // came after the block is given up.
    const int cut = script->BodyCut ? script->BodyEnd : (int)std::strlen(script->Script);
    script->Script[cut] = 0;
    script->BodyCut = 0;
    // With a 4096-byte buffer and a cut at 500, the response starts at 501 and has room for 3594
    // bytes, the last at 4094. The terminator at the cut stays until the response is complete.
    script->ResponseStart = script->Response = cut + 1;
    script->ResponseRoom = script->BufferSize - cut - 2;
    if (script->ResponseRoom < kMinimumRoom)
    {
        FailAtOnce(script);
        return;
    }
    // A response that ends before any byte arrives is then read as empty text.
    script->Script[script->Response] = 0;

    char request[kRequestRecord];
    // This record is the body of a POST and, for both methods, the source of the $NAME$ values, so
    // it must be complete before WebOfferSubstitute runs.
    TagFieldCopy(request, sizeof(request), script->Block);
    TagFieldMerge(request, sizeof(request), script->Params);
    TagFieldSetInt(request, sizeof(request), "MAXLEN", script->ResponseRoom);
    char label[kTargetLength + 1];
    char block[kWebOfferBlockSize];
    TagFieldReadText(script->Block, "INCL", label, sizeof(label));
    if (label[0] != 0 && LabelledBlock(script, label, block, sizeof(block)))
        TagFieldMerge(request, sizeof(request), block);
    // Each PARM names a block and a field: "form.ACTION" copies ACTION from the block labelled
    // form. The first missing number or a value without a dot ends the list, while an unknown
    // block or field skips just that entry.
    for (int i = 1;; i++)
    {
        const char *parameter = TagFieldFindIndexed(script->Block, "PARM", i);
        if (parameter == nullptr) break;
        char text[kTargetLength + 1];
        TagFieldGetString(parameter, text, sizeof(text), "");
        char *dot = std::strchr(text, '.');
        if (dot == nullptr) break;
        *dot = 0;
        if (!LabelledBlock(script, text, block, sizeof(block))) continue;
        const char *value = TagFieldFind(block, dot + 1);
        if (value == nullptr) continue;
        char copy[256];
        TagFieldGetString(value, copy, sizeof(copy), "");
        TagFieldSetString(request, sizeof(request), dot + 1, copy);
    }

    char zez[kWebOfferZezLength + 1] = "";
    // ZEZ-GET alone selects the method; the other two keys post. The loop below does not stop at a
    // match, so the last key present supplies the text.
    const bool get = TagFieldFind(script->Block, "ZEZ-GET") != nullptr;
    for (const char *key : {"ZEZ", "ZEZ-GET", "ZEZ-POST"})
        if (TagFieldFind(script->Block, key) != nullptr) TagFieldReadText(script->Block, key, zez, sizeof(zez));
    if (zez[0] == 0)
    {
        FailAtOnce(script);
        return;
    }
    // Both times are in seconds from the start of the request: TIME is held to 2..60 and DISP to
    // 0..60. The first limits the request, the second keeps the screen up even if the answer comes
    // sooner.
    int timeout = TagFieldReadInt(script->Block, "TIME", 10);
    timeout = timeout < 2 ? 2 : timeout > 60 ? 60 : timeout;
    int display = TagFieldReadInt(script->Block, "DISP", 3);
    display = display < 0 ? 0 : display > 60 ? 60 : display;
    script->TimeoutDeadline = now + (uint32_t)timeout * 1000u;
    script->DisplayDeadline = now + (uint32_t)display * 1000u;

    WebOfferSubstitute(zez, sizeof(zez), request);
    const int started = get ? HttpGet(script->Client, zez, 3) : HttpPost(script->Client, zez, request);
    if (started < 0)
    {
        FailAtOnce(script);
        return;
    }
    script->RequestState = WEBOFFER_REQUEST_HEADER;
}

// Advances the request without waiting. Once the header is in with code 200, the same call goes on
// to read the body; any other code fails.
static void WebOfferHttpProgress(WebOfferScript *script)
{
    if (script->RequestState == WEBOFFER_REQUEST_HEADER)
    {
        HttpPump(script->Client);
        const int data = HttpStatus(script->Client, NET_TAG('d', 'a', 't', 'a'));
        if (data < 0)
            script->RequestState = WEBOFFER_REQUEST_FAILED;
        else if (data > 0)
            script->RequestState = HttpStatus(script->Client, NET_TAG('c', 'o', 'd', 'e')) == 200
                                       ? WEBOFFER_REQUEST_BODY
                                       : WEBOFFER_REQUEST_FAILED;
    }
    if (script->RequestState == WEBOFFER_REQUEST_BODY)
    {
        HttpPump(script->Client);
        char *at = script->Script + script->Response;
        // A result of -1 marks the end of the body, 0 means nothing to take yet, and other
        // negative values are failures.
        const int got = HttpRead(script->Client, at, 1, script->ResponseRoom);
        if (got == -1)
            script->RequestState = WEBOFFER_REQUEST_SUCCEEDED;
        else if (got > 0)
        {
            // Carriage returns and zero bytes are squeezed out in place, because a zero would end
            // the script text early for every string search. Four bytes with one carriage return
            // leave three, and only those use up room.
            int kept = 0;
            for (int i = 0; i < got; i++)
                if (at[i] != '\r' && at[i] != 0) at[kept++] = at[i];
            at[kept] = 0;
            script->Response += kept;
            script->ResponseRoom -= kept;
            // A response that fills the room may be incomplete, so it counts as failed.
            if (script->ResponseRoom <= 0) script->RequestState = WEBOFFER_REQUEST_FAILED;
        }
        else if (got < 0)
            script->RequestState = WEBOFFER_REQUEST_FAILED;
    }
}

int WebOfferPollHttp(WebOfferScript *script)
{
    if (script == nullptr) return 1;
    WebOfferHttpProgress(script);
    if (script->RequestState == WEBOFFER_REQUEST_SUCCEEDED)
    {
        script->Script[script->ResponseStart - 1] = '\n';   // the response joins the script
        script->RequestState = WEBOFFER_REQUEST_NONE;
        // Passing the response's start lets "$http" and "$home" enter it. A plain label is
        // searched from the beginning of the script, so a matching earlier block is found before
        // one in the response.
        WebOfferGoto(script, "SUCCESS-GOTO", "DEFAULT-GOTO", nullptr, script->ResponseStart);
    }
    else if (script->RequestState == WEBOFFER_REQUEST_FAILED)
    {
        // Reset before the target is followed, so navigation happens once per request; later polls
        // only wait for the display time.
        script->RequestState = WEBOFFER_REQUEST_NONE;
        // The terminator in front of the response is left in place, which keeps a partial response
        // out of reach of later searches.
        WebOfferGoto(script, "FAILURE-GOTO", "DEFAULT-GOTO", nullptr, -1);
    }
    else if (script->RequestState != WEBOFFER_REQUEST_NONE)
    {
        // The signed difference survives the tick counter's wrap: a count of 0x10 against a
        // deadline of 0xFFFFFFF0 gives 32, so the deadline has passed. This is tested only after
        // the progress step, so a response completed in this call wins over the time-out.
        if ((int32_t)(NetTickCount() - script->TimeoutDeadline) < 0) return 0;
        script->RequestState = WEBOFFER_REQUEST_NONE;
        WebOfferGoto(script, "TIMEOUT-GOTO", "FAILURE-GOTO", "DEFAULT-GOTO", -1);
    }
    // The cursor may already have moved while this still returns 0, so the caller should wait for
    // 1 before fetching the next block.
    return (int32_t)(NetTickCount() - script->DisplayDeadline) >= 0 ? 1 : 0;
}
