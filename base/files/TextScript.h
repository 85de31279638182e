// The reader of hand-written text scripts: commands (words ending in ':')
// followed by their arguments. A script is loaded whole, split into tokens
// once, and then walked from command to command with typed argument reads
// that report errors with the line and file. "INCLUDESCRIPT:" pulls other
// files in, up to four files in all.
#pragma once

#include <cstdint>

struct bVector3;

static const int TEXTSCRIPT_MAX_FILES = 4;
static const int TEXTSCRIPT_NAME_LENGTH = 80;
static const int TEXTSCRIPT_MESSAGE_LENGTH = 256;

struct TextScriptFile
{
    char Name[TEXTSCRIPT_NAME_LENGTH];
    char *Text;   // the file's tokens, each zero-terminated, commands upper-cased
};

struct TextScriptToken
{
    uint8_t FileIndex;
    uint8_t IsCommand;
    uint16_t Distance;    // tokens to the next command (saturates at 65535)
    uint32_t TextOffset;  // in the file's text
    uint16_t Line;        // from 1 (saturates at 65535)
};
static_assert(sizeof(TextScriptToken) == 12, "token record is 12 bytes");

typedef void (*TextScriptErrorFunc)(const char *message);

struct TextScript
{
    int32_t FileCount;
    TextScriptFile Files[TEXTSCRIPT_MAX_FILES];
    int32_t TokenCount;
    int32_t TokenCapacity;
    TextScriptToken *Tokens;
    int32_t Cursor;
    char Message[TEXTSCRIPT_MESSAGE_LENGTH];
    TextScriptErrorFunc ErrorCallback;
    int32_t FileLimit;    // files this script may still hold (fewer inside an include)

    TextScript();
    ~TextScript();
    TextScript(const TextScript &) = delete;
    TextScript &operator=(const TextScript &) = delete;

    // Reads and parses a whole file; errors go to bBreak when break_on_error is set.
    // False when the file cannot be read (the script is then empty).
    bool Open(const char *name, bool break_on_error);
    void OpenFromMemory(const char *name, const char *text, bool break_on_error);
    void Close();

    // Sets where error messages go (null: they are only formatted into Message).
    void SetErrorCallback(TextScriptErrorFunc callback) { ErrorCallback = callback; }

    // Skips the rest of the current command and returns the next one, or null at the end.
    const char *GetNextCommand();
    // Walks on to the command with this name (any case); its arguments follow.
    const char *FindCommand(const char *name);

    bool HasArgument() const;
    const char *GetNextArgumentIfAny();
    const char *GetNextArgument();
    int32_t GetNextInt();
    int16_t GetNextShort();
    float GetNextFloat();
    void GetNextVector(bVector3 *vector);

    // "line %d in %s" for the token before the cursor, else the main file's name.
    // The text lives in one buffer shared by all scripts until the next call.
    const char *GetLocation() const;

    void Error(const char *format, ...) __attribute__((format(printf, 2, 3)));

    const char *GetTokenText(int index) const;

    void Parse(const char *name, const char *text, int length);

  private:
    bool AddToken(const TextScriptToken &token);
    void IncludeScript(const char *file_name);
};
