/*
 * Wraps a 16-bit text by font widths, stores the lines in one buffer and writes a window of them
 * into numbered String objects. Init has to come before SetText, because wrapping needs the font
 * and the box width; without a font the text gives no lines. SetText builds the lines, after which
 * scrolling just moves TopLine, rewrites the objects and updates the scroll bar. HandleMessage
 * turns pad and mouse input into such moves.
 */
#include "feng/widgets/FEScrollingText.h"

#include "base/MemoryPool.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MenuScreen.h"
#include "feng/text/FETextLayout.h"
#include "feng/widgets/FEScrollBar.h"

#include <cstring>

namespace
{
// One wrapped line: its characters [Start, Start + Length) of the text; Next is where the next
// line starts (0 at the end of the text).
struct LineSpan
{
    int Start, Length, Next;
};

bool IsBreak(wchar16 c)
{
    return c == '\n' || c == '^';
}

// The line starting at `at`; false at the end of the text.
bool NextLine(const FEFont *font, const wchar16 *text, int at, float width, bool *done, LineSpan *out)
{
    // The line that reaches the terminator sets done, and this check then ends the loop before
    // `at`, by now past the terminator, is read.
    if (*done)
        return false;
    float sum = 0.0f;
    int lastSpace = -1;
    uint32_t previous = 0;
    int i = at;
    while (text[i] != 0 && !IsBreak(text[i]))
    {
        // A token stays among the line's characters but adds no width, and the character before it
        // stays the `previous` of the one after.
        const int token = FETokenLength(text + i);
        if (token > 0)
        {
            i += token;
            continue;
        }
        if (text[i] == ' ')
            lastSpace = i;
        sum += FEngCharAdvance(font, text[i], previous, 0);
        previous = text[i];
        // The line ends at the last space, and that space is dropped. With advances of 10 and a
        // width of 35, "ab cd" reaches 40 at 'c', so the line is "ab" and the next starts at 'c'.
        // A word with no space before it runs past the width until a space, a break or the end.
        if (sum > width && lastSpace > at)
        {
            *out = {at, lastSpace - at, lastSpace + 1};
            return true;
        }
        i++;
    }
    *out = {at, i - at, i + 1};
    // An empty text still gives one empty line, and so does the place after a break that ends the
    // text.
    if (text[i] == 0)
        *done = true;
    return true;
}
} // namespace

FEScrollingText::FEScrollingText() : ScrollDownMessage(FE_PAD_DOWN), ScrollUpMessage(FE_PAD_UP) {}

FEScrollingText::~FEScrollingText()
{
    if (Buffer != nullptr)
        bFree(Buffer);
}

void FEScrollingText::Init(MenuScreen *owner, float boxWidth, int lineObjects, const char *format,
                           const FEFont *font)
{
    Owner = owner;
    BoxWidth = boxWidth;
    LineObjects = lineObjects;
    // strncpy leaves no terminator when the format fills the space, so the last byte is set by
    // hand; longer formats are cut to 31 characters.
    strncpy(Format, format != nullptr ? format : "", FE_SCROLLING_TEXT_FORMAT - 1);
    Format[FE_SCROLLING_TEXT_FORMAT - 1] = 0;
    Font = font;
}

bool FEScrollingText::ReserveBuffer(int bytes)
{
    // An existing buffer is kept at its size, so the first successful reservation fixes the
    // capacity for later texts.
    if (Buffer != nullptr || bytes <= 0)
        return false;
    Buffer = (uint8_t *)bMallocTagged(bytes, "FEScrollingText", __LINE__, 0);
    if (Buffer == nullptr)
        return false;
    BufferSize = bytes;
    return true;
}

void FEScrollingText::SetText(const wchar16 *text)
{
    // Cleared first, so that a null text, a missing font or a failed allocation ends with no lines
    // and blank objects.
    LineCount = 0;
    Lines = nullptr;
    PointerBytes = 0;
    if (Font != nullptr && text != nullptr)
    {
        const float width = BoxWidth - 16.0f;
        // How many lines fit: each takes an offset and its characters with a terminator.
        int lines = 0, bytes = 0;
        bool done = false;
        LineSpan span;
        for (int at = 0; NextLine(Font, text, at, width, &done, &span); at = span.Next)
        {
            // Lines of 5 and 3 characters need 4 + 12 = 16 bytes, then 16 + 4 + 8 = 28. The second
            // pass puts them at offsets 8 and 20, which ends at 28 as well.
            const int need = bytes + 4 + 2 * (span.Length + 1);
            if (Buffer != nullptr && need > BufferSize)
                break;
            bytes = need;
            lines++;
        }
        if (Buffer == nullptr && lines > 0)
            ReserveBuffer(bytes);
        if (Buffer != nullptr)
        {
            Lines = (uint32_t *)Buffer;
            PointerBytes = 4 * lines;
            uint32_t offset = (uint32_t)PointerBytes;
            done = false;
            int n = 0;
            // The second pass must wrap with the same font, text and width as the first, or the
            // lines would not match the space counted for them.
            for (int at = 0; n < lines && NextLine(Font, text, at, width, &done, &span); at = span.Next, n++)
            {
                Lines[n] = offset;
                wchar16 *out = (wchar16 *)(Buffer + offset);
                memcpy(out, text + span.Start, sizeof(wchar16) * span.Length);
                out[span.Length] = 0;
                offset += 2 * (span.Length + 1);
            }
            LineCount = n;
        }
    }
    // A new text starts at its top; the bar counts its first line from 1.
    TopLine = 0;
    if (ScrollBar != nullptr)
        ScrollBar->Update(LineObjects, LineCount, 1);
    ShowLines();
}

const wchar16 *FEScrollingText::GetLine(int n) const
{
    if (n < 0 || n >= LineCount || Lines == nullptr)
        return nullptr;
    return (const wchar16 *)(Buffer + Lines[n]);
}

void FEScrollingText::ShowLines()
{
    static const wchar16 kEmpty[1] = {0};
    const char *package = Owner != nullptr ? Owner->PackageName : nullptr;
    for (int i = 1; i <= LineObjects; i++)
    {
        FEObject *line = FEngFindString(package, FEHashUpperFormat(Format, i));
        const wchar16 *text = GetLine(TopLine + i - 1);
        // Objects past the last line get an empty text, so nothing of an earlier text stays on
        // screen.
        FEngSetObjectText(line, text != nullptr ? text : kEmpty);
    }
}

void FEScrollingText::UpdateScrollBar()
{
    if (ScrollBar != nullptr)
        ScrollBar->Update(LineObjects, LineCount, TopLine + 1);
}

// The top line stays where a line shows in the first object. A text that fits its box does not
// move; otherwise the scroll bar's arrow of the direction blinks.
void FEScrollingText::Scroll(int lines)
{
    if (LineCount <= LineObjects)
        return;
    // With 20 lines in 8 objects the last top line is 12, so a page down from 10 asks for 18 and
    // stops at 12.
    const int last = LineCount - LineObjects;
    int top = TopLine + lines;
    if (ScrollBar != nullptr && lines != 0)
        ScrollBar->BlinkArrow(lines < 0 ? 1 : 2);
    TopLine = top < 0 ? 0 : (top > last ? last : top);
    ShowLines();
    UpdateScrollBar();
}

bool FEScrollingText::HandleMessage(uint32_t message)
{
    if (message == ScrollUpMessage)
        Scroll(-1);
    else if (message == ScrollDownMessage)
        Scroll(1);
    else if (message == FE_MESSAGE_MOUSE_NEWS)
    {
        // The bar is ticked before the wheel is looked at, so it gets its turn even when the wheel
        // decides the scroll.
        const int result = ScrollBar != nullptr ? ScrollBar->Tick() : FE_SCROLL_NONE;
        if (gFEngMouse.Wheel != 0)
            Scroll(gFEngMouse.Wheel < 0 ? 1 : -1);
        else if (result == FE_SCROLL_FORWARD || result == FE_SCROLL_BACK)
            Scroll(result);
        else if (result == FE_SCROLL_PAGE_FORWARD || result == FE_SCROLL_PAGE_BACK)
            Scroll(result == FE_SCROLL_PAGE_FORWARD ? LineObjects : -LineObjects);
    }
    else
        return false;
    return true;
}
