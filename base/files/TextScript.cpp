/*
 * Turns script text into a flat token table and hands the tokens out as commands and typed
 * arguments. Parse does the whole split up front, copying token text into a buffer owned by the
 * script and pulling in included files through temporary TextScript objects whose files and tokens
 * are then merged. Afterwards the readers move Cursor forward through the table, and errors are
 * located by the token just before it. Open or OpenFromMemory has to come before any reading, and
 * each new parse starts with Close, which ends the life of the token text returned until then.
 */
#include "base/files/TextScript.h"

#include "base/MemoryPool.h"
#include "base/bBreak.h"
#include "base/bPrintf.h"
#include "base/bString.h"
#include "base/bVector.h"
#include "base/files/bFile.h"

#include <cstdarg>
#include <cstring>

static char sLocation[TEXTSCRIPT_MESSAGE_LENGTH];

static void BreakOnError(const char *message)
{
    bBreak(message);
}

TextScript::TextScript()
{
    // Close, which Parse calls first, frees whatever pointers it finds, so they have to start as
    // null.
    memset((void *)this, 0, sizeof(*this));
    FileLimit = TEXTSCRIPT_MAX_FILES;
}

TextScript::~TextScript()
{
    Close();
}

void TextScript::Close()
{
    for (int i = 0; i < TEXTSCRIPT_MAX_FILES; i++)
    {
        if (Files[i].Text)
            bFree(Files[i].Text);
        Files[i].Text = nullptr;
    }
    if (Tokens)
        bFree(Tokens);
    Tokens = nullptr;
    FileCount = 0;
    TokenCount = 0;
    TokenCapacity = 0;
    Cursor = 0;
}

bool TextScript::Open(const char *name, bool break_on_error)
{
    ErrorCallback = break_on_error ? BreakOnError : nullptr;
    int size = 0;
    char *text = (char *)bReadWholeFile(name, &size, 0);
    bCloseCachedHandles();
    // Parsing goes ahead even when the read failed, which drops the previous script and records
    // the new name for GetLocation.
    Parse(name, text ? text : "", text ? size : 0);
    if (text)
        bFree(text);
    return text != nullptr;
}

void TextScript::OpenFromMemory(const char *name, const char *text, bool break_on_error)
{
    ErrorCallback = break_on_error ? BreakOnError : nullptr;
    if (!text)
        text = "";
    Parse(name, text, (int)strlen(text) + 1);
}

static bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '=';
}

bool TextScript::AddToken(const TextScriptToken &token)
{
    if (TokenCount == TokenCapacity)
    {
        // The extra 1 lets a capacity of 0 grow; 32 becomes 43. If the allocation fails, the old
        // table stays as it was.
        int capacity = TokenCapacity * 4 / 3 + 1;
        TextScriptToken *table = (TextScriptToken *)bMalloc(capacity * (int)sizeof(TextScriptToken), 0);
        if (!table)
            return false;
        if (Tokens)
        {
            memcpy(table, Tokens, (size_t)TokenCount * sizeof(TextScriptToken));
            bFree(Tokens);
        }
        Tokens = table;
        TokenCapacity = capacity;
    }
    Tokens[TokenCount++] = token;
    return true;
}

// Splits the text into tokens. The text may lack a terminator and a final
// separator: reading stops at length or at a zero byte, and the token buffer
// has room for one terminator beyond the source length.
void TextScript::Parse(const char *name, const char *text, int length)
{
    Close();
    if (length < 0)
        length = 0;
    FileCount = 1;
    bSafeStrCpy(Files[0].Name, name ? name : "", TEXTSCRIPT_NAME_LENGTH);
    Message[0] = '\0';
    // One extra byte is enough because each token ends at a separator or at the end of the text:
    // "a b" takes 3 bytes in and gives a, zero, b, zero, which is 4.
    char *out = (char *)bMalloc(length + 1, 0);
    Files[0].Text = out;
    TokenCapacity = 0;
    int initial = length / 16 + 32;
    Tokens = (TextScriptToken *)bMalloc(initial * (int)sizeof(TextScriptToken), 0);
    if (!out || !Tokens)
    {
        Close();
        return;
    }
    TokenCapacity = initial;

    int pos = 0;
    int written = 0;
    int line = 1;
    // Stays set until the next command, so one INCLUDESCRIPT: can name several files.
    bool in_include = false;
    for (;;)
    {
        // Separators and comments between tokens.
        while (pos < length && text[pos] != '\0')
        {
            char c = text[pos];
            if (c == '\n')
            {
                line++;
                pos++;
            }
            else if (IsSeparator(c))
                pos++;
            else if (c == '/' && pos + 1 < length && text[pos + 1] == '/')
            {
                while (pos < length && text[pos] != '\0' && text[pos] != '\n')
                    pos++;
            }
            else
                break;
        }
        if (pos >= length || text[pos] == '\0')
            break;

        int start = written;
        int token_line = line;
        bool quoted = false;
        while (pos < length && text[pos] != '\0')
        {
            char c = text[pos];
            if (c == '"')
            {
                // Inside quotes a doubled quote stands for one: "a""b" gives a"b.
                if (quoted && pos + 1 < length && text[pos + 1] == '"')
                {
                    out[written++] = '"';
                    pos += 2;
                    continue;
                }
                // Quotes are dropped and may start in mid-token, so x"a b"y is the single token xa
                // by. An empty pair still yields an empty token.
                quoted = !quoted;
                pos++;
                continue;
            }
            if (!quoted && IsSeparator(c))
                break;
            out[written++] = c;
            pos++;
        }
        out[written++] = '\0';

        TextScriptToken token;
        token.FileIndex = 0;
        // The count includes the terminator, so a lone colon qualifies and an empty token does
        // not, which also keeps the index from reaching before the token.
        token.IsCommand = written - start >= 2 && out[written - 2] == ':';
        token.Distance = 0;
        token.TextOffset = (uint32_t)start;
        token.Line = (uint16_t)(token_line > 0xFFFF ? 0xFFFF : token_line);
        if (token.IsCommand)
        {
            bStrUpr(out + start);
            in_include = strcmp(out + start, "INCLUDESCRIPT:") == 0;
        }
        if (!AddToken(token))
            break;
        // Runs after the file name has its own token, so that the included tokens land right
        // behind it. The out buffer never moves, so the name stays valid while the table grows.
        if (!token.IsCommand && in_include)
            IncludeScript(out + start);
    }

    // Distances, from the end: each token counts the tokens up to the next command.
    int next_command = TokenCount;
    // Included tokens are counted again here, because their own parse measured only to the end of
    // their script. The tokens A: 1 2 B: get the distances 3, 2, 1 and 1.
    for (int i = TokenCount - 1; i >= 0; i--)
    {
        int distance = next_command - i;
        Tokens[i].Distance = (uint16_t)(distance > 0xFFFF ? 0xFFFF : distance);
        if (Tokens[i].IsCommand)
            next_command = i;
    }
}

// Reads an included file into a temporary script and moves its files and
// tokens behind the file-name token. The temporary script may hold only as
// many files as this one has room for, so a file that includes itself ends.
void TextScript::IncludeScript(const char *file_name)
{
    // In a chain of includes from a script with a limit of 4, the first include may hold 3 files,
    // the next 2 and the last 1, which leaves it no room to include more.
    int room = FileLimit - FileCount;
    TextScript *included = room > 0 ? new ("TextScript") TextScript : nullptr;
    if (included)
    {
        included->FileLimit = room;
        included->ErrorCallback = ErrorCallback;
        int size = 0;
        char *text = (char *)bReadWholeFile(file_name, &size, 0);
        bCloseCachedHandles();
        if (!text)
        {
            int saved = Cursor;
            // GetLocation describes the token before the cursor, so the cursor is moved past the
            // newest token for the report and then put back.
            Cursor = TokenCount;
            Error("Cannot read INCLUDESCRIPT file %s at %s\n", file_name, GetLocation());
            Cursor = saved;
            delete included;
            return;
        }
        included->Parse(file_name, text, size);
        bFree(text);
    }

    if (included && FileCount + included->FileCount <= FileLimit)
    {
        for (int i = 0; i < included->TokenCount; i++)
        {
            TextScriptToken token = included->Tokens[i];
            token.FileIndex = (uint8_t)(token.FileIndex + FileCount);
            if (!AddToken(token))
                break;
        }
        for (int f = 0; f < included->FileCount; f++)
        {
            Files[FileCount + f] = included->Files[f];
            // Ownership of the text moves with the copied pointer; left in place, it would be
            // freed when the temporary script is deleted.
            included->Files[f].Text = nullptr;
        }
        FileCount += included->FileCount;
    }
    else
    {
        // Report at the file-name token that asked for the include.
        int saved = Cursor;
        Cursor = TokenCount;
        Error("Too many nested INCLUDESCRIPT commands at %s\n", GetLocation());
        Cursor = saved;
    }
    delete included;
}

const char *TextScript::GetTokenText(int index) const
{
    if (index < 0 || index >= TokenCount)
        return nullptr;
    const TextScriptToken &t = Tokens[index];
    return Files[t.FileIndex].Text + t.TextOffset;
}

const char *TextScript::GetNextCommand()
{
    // An argument's distance leads to the next command; a saturated distance
    // lands on another argument, from which the walk goes on.
    while (Cursor < TokenCount && !Tokens[Cursor].IsCommand)
        Cursor += Tokens[Cursor].Distance ? Tokens[Cursor].Distance : 1;
    if (Cursor >= TokenCount)
    {
        Cursor = TokenCount;
        return nullptr;
    }
    return GetTokenText(Cursor++);
}

// Searches forward from the cursor without wrapping round, and a miss leaves the cursor at the
// end. The name has to include the colon, since tokens keep theirs.
const char *TextScript::FindCommand(const char *name)
{
    for (const char *command = GetNextCommand(); command; command = GetNextCommand())
    {
        if (bStrICmp(command, name) == 0)
            return command;
    }
    return nullptr;
}

bool TextScript::HasArgument() const
{
    return Cursor < TokenCount && !Tokens[Cursor].IsCommand;
}

const char *TextScript::GetNextArgumentIfAny()
{
    if (!HasArgument())
        return nullptr;
    return GetTokenText(Cursor++);
}

const char *TextScript::GetNextArgument()
{
    const char *argument = GetNextArgumentIfAny();
    if (!argument)
        Error("Not enough arguments in %s\n", GetLocation());
    return argument;
}

int32_t TextScript::GetNextInt()
{
    const char *argument = GetNextArgument();
    if (!argument)
        return 0;
    // Looks at the first character only, so +5 is refused. The refused argument has been consumed
    // all the same.
    if ((argument[0] >= '0' && argument[0] <= '9') || argument[0] == '-')
        return bAtoI(argument);
    Error("Expected a number but found %s in %s\n", argument, GetLocation());
    return 0;
}

int16_t TextScript::GetNextShort()
{
    int32_t value = GetNextInt();
    // The range covers signed and unsigned 16-bit values: 65535 passes and is returned as -1. A
    // value outside it is reported and then still cut to 16 bits.
    if (value < -32768 || value > 65535)
        Error("Parameter %d wouldn't fit into short in %s\n", value, GetLocation());
    return (int16_t)value;
}

float TextScript::GetNextFloat()
{
    const char *argument = GetNextArgument();
    return argument ? bAtoF(argument) : 0.0f;
}

void TextScript::GetNextVector(bVector3 *vector)
{
    vector->x = GetNextFloat();
    vector->y = GetNextFloat();
    vector->z = GetNextFloat();
}

const char *TextScript::GetLocation() const
{
    int i = Cursor - 1;
    if (i >= 0 && i < TokenCount)
    {
        const TextScriptToken &t = Tokens[i];
        bSNPrintf(sLocation, sizeof(sLocation), "line %d in %s", (int)t.Line, Files[t.FileIndex].Name);
    }
    else
        bSNPrintf(sLocation, sizeof(sLocation), "%s", FileCount > 0 ? Files[0].Name : "");
    return sLocation;
}

void TextScript::Error(const char *format, ...)
{
    // The message is cut to the buffer; a long token cannot run past it.
    va_list args;
    va_start(args, format);
    bVSNPrintf(Message, sizeof(Message), format, args);
    va_end(args);
    if (ErrorCallback)
        ErrorCallback(Message);
}
