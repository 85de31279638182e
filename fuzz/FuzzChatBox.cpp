// Fuzz target: any texts at any line width into the game room's chat box. The input's first byte
// is the line width in pixels (0 to 255, at the fallback advance of 8 per character); then each
// step is an operation byte (add a text, a line from the lobby's chat, scroll up, scroll down,
// redraw) and, for the texts, a length byte and that many bytes. Whatever arrives, the buffer stays under 4096
// bytes and terminated, the line count is its number of line feeds, every line fits the width
// (or is one character), and the window starts at least four lines from the end.
#include "fe/online/GameRoomChatBox.h"
#include "feng/FEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void Check(const GameRoomChatBox &box)
{
    const int length = box.Length();
    if (length < 0 || length >= OL_CHAT_BOX_SIZE || box.Buffer[length] != 0 || (int)std::strlen(box.Buffer) != length)
        std::abort();
    int feeds = 0, run = 0;
    for (int i = 0; i < length; i++)
    {
        if (box.Buffer[i] == '\n')
        {
            feeds++;
            run = 0;
            continue;
        }
        run++;
        if (run > 1 && (float)run * kChatBoxFallbackAdvance >= box.LineWidth && box.LineWidth > 0.0f)
            std::abort();
    }
    if (feeds != box.LineCount || box.ScrollPosition < OL_CHAT_BOX_LINES ||
        (box.ScrollPosition > OL_CHAT_BOX_LINES && box.ScrollPosition > box.LineCount))
        std::abort();
    char window[OL_CHAT_BOX_SIZE];
    box.WindowText(window, (int)sizeof(window));
    int shown = 0;
    for (const char *c = window; *c != 0; c++)
        shown += *c == '\n';
    if (shown > OL_CHAT_BOX_LINES)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        InitFrontEndEngine();
        started = true;
    }
    // No package of that name: the box has no objects, and measures with the fallback advance.
    GameRoomChatBox box("UI_FuzzNone.fng");
    if (size == 0)
        return 0;
    box.LineWidth = (float)data[0];
    size_t at = 1;
    while (at < size)
    {
        const uint8_t op = data[at++] % 5;
        std::string text;
        if (op <= 1 && at < size)
        {
            const size_t n = data[at++];
            const size_t take = n < size - at ? n : size - at;
            text.assign((const char *)data + at, take);
            at += take;
            // Long texts from few bytes: a repeat count in the top bits of the length.
            if ((n & 0xC0) == 0xC0)
            {
                const std::string once = text;
                for (int k = 0; k < 40; k++)
                    text += once;
            }
        }
        switch (op)
        {
        case 0: box.AddText(text.c_str()); break;
        case 1: GameRoomChatBox::OnChatLine(&box, text.c_str(), 0, 0, 0); break;
        case 2: box.ScrollUp(); break;
        case 3: box.ScrollDown(); break;
        default: box.Redraw(); break;
        }
        Check(box);
    }
    return 0;
}
