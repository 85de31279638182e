#pragma once
// A long 16-bit text word-wrapped into lines and shown a window at a time in a fixed number of
// String objects (named by a format such as "Body_Text_%d"), scrolled by pad messages, the mouse
// wheel and an optional scroll bar. The lines are kept as offsets into one buffer: the offsets
// first, then the lines' characters.
#include <cstdint>

#include "base/bString.h"

struct FEFont;
class MenuScreen;
struct FEScrollBar;

enum
{
    FE_SCROLLING_TEXT_FORMAT = 32,
};

class FEScrollingText
{
  public:
    FEScrollingText();
    ~FEScrollingText();
    FEScrollingText(const FEScrollingText &) = delete;
    FEScrollingText &operator=(const FEScrollingText &) = delete;

    void Init(MenuScreen *owner, float boxWidth, int lineObjects, const char *format, const FEFont *font);
    // Allocates the buffer at that size; false when one exists or the allocation fails.
    bool ReserveBuffer(int bytes);
    // Wraps the text into lines (a paragraph per "\n" or "^"); without a buffer one is allocated
    // to fit this text. A later text that outgrows the buffer keeps the lines that fit.
    void SetText(const wchar16 *text);
    // Scrolls on the scroll messages and the mouse; true when the message was one of them.
    bool HandleMessage(uint32_t message);
    void ShowLines();

    int GetLineCount() const { return LineCount; }
    // Line n (0-based) of the current text; null past the end.
    const wchar16 *GetLine(int n) const;

    MenuScreen *Owner = nullptr;
    const FEFont *Font = nullptr;
    FEScrollBar *ScrollBar = nullptr;
    char Format[FE_SCROLLING_TEXT_FORMAT] = {};
    float BoxWidth = 0.0f;
    int32_t LineObjects = 0;
    int32_t LineCount = 0;
    uint32_t *Lines = nullptr;   // byte offsets of the lines in the buffer
    uint8_t *Buffer = nullptr;
    int32_t BufferSize = 0;
    int32_t PointerBytes = 0;
    int32_t TopLine = 0;
    uint32_t ScrollDownMessage;
    uint32_t ScrollUpMessage;

  private:
    void Scroll(int lines);
    void UpdateScrollBar();
};
