#pragma once
// Lobby messages on a stream as the game's lobby channel and the lobby
// server read them, and as the server writes them: the 12-byte header, then
// the body. Incoming bytes are taken one message at a time into a fixed
// buffer; a declared length outside 12 to 32768 is a broken stream.
#include "net/lib/LobbyMessageHeader.h"

#include <cstdint>
#include <vector>

struct LobbyFrameReader
{
    uint8_t Data[kLobbyMessageMaxLength + 1]; // one more for the body's terminator
    uint32_t Used;
    uint32_t Expected; // the declared length once the header is in, else 12
};

enum LobbyFrameState
{
    LOBBY_FRAME_PARTIAL = 0,
    LOBBY_FRAME_COMPLETE = 1,
    LOBBY_FRAME_BROKEN = -1,
};

void LobbyFrameReset(LobbyFrameReader *reader);
// Where the next bytes go and how many the current message still needs
// (never more than that, so that one read never takes two messages).
uint8_t *LobbyFrameSpace(const LobbyFrameReader *reader, uint32_t *wanted);
// Whether a whole message is in (LOBBY_FRAME_COMPLETE was reached).
bool LobbyFrameDone(const LobbyFrameReader *reader);
// Takes count bytes written at LobbyFrameSpace. A count above what the
// space asked for breaks the stream (LOBBY_FRAME_BROKEN, as a bad length does).
LobbyFrameState LobbyFrameCommit(LobbyFrameReader *reader, uint32_t count);
// Feeds bytes from memory, as many as the current message takes; returns how
// many were used and the state reached.
uint32_t LobbyFrameFeed(LobbyFrameReader *reader, const uint8_t *bytes, uint32_t count, LobbyFrameState *state);

// The complete message: its tag and code, and its body as a zero-terminated
// text (a body holding a zero byte reads up to it; a header-only message
// gives an empty text).
uint32_t LobbyFrameTag(const LobbyFrameReader *reader);
uint32_t LobbyFrameCode(const LobbyFrameReader *reader);
const char *LobbyFrameBody(LobbyFrameReader *reader);

// Appends a framed message whose body is text and its terminating zero
// (no body for a null text). False when it would exceed 32768 bytes.
bool LobbyFrameAppend(std::vector<uint8_t> *out, uint32_t tag, uint32_t code, const char *text);
