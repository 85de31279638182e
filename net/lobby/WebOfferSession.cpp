/*
 * Steps through a web offer script, showing each block through an On... hook and passing the
 * answer back to the engine as a button press. After Open and Start, each Update does one thing:
 * Begin fetches and shows the next block, or Answer asks whether the current one has been
 * answered. AnswerPending chooses between the two, and Current tells Answer which kind of block is
 * waiting. When no block is left, OnScriptEnd receives the exit code and Update does nothing until
 * the next Start.
 */
#include "net/lobby/WebOfferSession.h"

#include "net/lib/NetSocket.h"

#include <cstdio>
#include <cstring>

WebOfferSession::WebOfferSession() : Engine(nullptr), Current(nullptr), Account(), AnswerPending(false), Ended(false) {}

WebOfferSession::~WebOfferSession()
{
    Close();
}

void WebOfferSession::OnAlert(const WebOfferAlertData *) {}
void WebOfferSession::OnPromo(const WebOfferPromoData *) {}
void WebOfferSession::OnHttp(const WebOfferWaitData *) {}
void WebOfferSession::OnNews(const char *, const WebOfferMenuData *) {}
int WebOfferSession::GetAlertAnswer()
{
    return 0;
}
int WebOfferSession::GetPromoAnswer()
{
    return 0;
}
int WebOfferSession::GetHttpAnswer()
{
    return 0;
}
int WebOfferSession::GetNewsAnswer()
{
    return 0;
}
void WebOfferSession::OnAlertDone() {}
void WebOfferSession::OnPromoDone() {}
void WebOfferSession::OnHttpDone() {}
void WebOfferSession::OnNewsDone() {}
// Returning false means the promo text is not written back to the engine before the button is
// pressed.
bool WebOfferSession::ConfirmPromoInput(char *, int)
{
    return false;
}
void WebOfferSession::OnScriptEnd(int) {}

// Closes a previous engine first, so a session can be reopened without leaking it. Start must
// follow before Update has a script to run.
bool WebOfferSession::Open(int bufferSize)
{
    Close();
    Engine = WebOfferCreate(bufferSize);
    return Engine != nullptr;
}

void WebOfferSession::Close()
{
    if (Engine != nullptr) WebOfferDestroy(Engine);
    Engine = nullptr;
    // Current came from the engine and must not be used after it is destroyed.
    Current = nullptr;
    AnswerPending = false;
}

// Zeroes the whole field, then copies at most limit characters; null counts as empty text. limit
// must be below capacity to leave room for the terminator. A limit of 3 turns "ABCD" into "ABC".
static void CopyText(char *out, int capacity, int limit, const char *text)
{
    std::memset(out, 0, (size_t)capacity);
    std::snprintf(out, (size_t)limit + 1, "%s", text != nullptr ? text : "");
}

bool WebOfferSession::Start(const WebOfferSource &source)
{
    if (Engine == nullptr) return false;
    CopyText(Account.Persona, sizeof(Account.Persona), 19, source.Persona);
    CopyText(Account.Favt, sizeof(Account.Favt), 0, "");
    CopyText(Account.Product, sizeof(Account.Product), 31, source.ProductWord);
    CopyText(Account.Platform, sizeof(Account.Platform), 31, source.PlatformWord);
    CopyText(Account.Language, sizeof(Account.Language), 3, source.Language);
    CopyText(Account.Country, sizeof(Account.Country), 3, source.Country);
    CopyText(Account.ProductCode, sizeof(Account.ProductCode), 31, source.ProductCode);
    CopyText(Account.LoginKey, sizeof(Account.LoginKey), 39, source.LoginKey);
    // The account values are handed over before the script is loaded. Account is a member, so it
    // outlives this call.
    WebOfferSetParams(Engine, &Account);
    WebOfferLoad(Engine, source.Script != nullptr ? source.Script : "");
    Current = nullptr;
    AnswerPending = false;
    Ended = false;
    return true;
}

void WebOfferSession::Update()
{
    if (Engine == nullptr || Ended) return;
    if (AnswerPending)
        Answer();
    else
        Begin();
}

void WebOfferSession::Begin()
{
    Current = WebOfferNextBlock(Engine);
    if (Current == nullptr)
    {
        // Set before the hook runs, so the session already counts as ended inside OnScriptEnd.
        Ended = true;
        OnScriptEnd(WebOfferExitCode(Engine));
        return;
    }
    switch (*Current)
    {
    case NET_TAG('a', 'l', 'r', 't'): {
        // Lives only until this case ends, so OnAlert must copy anything it wants to keep; the
        // same holds for the other blocks' data.
        WebOfferAlertData alert;
        WebOfferGetAlert(Engine, &alert);
        OnAlert(&alert);
        AnswerPending = true;
        break;
    }
    case NET_TAG('p', 'r', 'o', 'm'): {
        WebOfferPromoData promo;
        WebOfferGetPromo(Engine, &promo);
        OnPromo(&promo);
        AnswerPending = true;
        break;
    }
    case NET_TAG('c', 'a', 'r', 'd'):
        WebOfferPressButton(Engine, 0);   // no order forms: the script ends here
        break;
    case NET_TAG('h', 't', 't', 'p'): {
        WebOfferWaitData page;
        WebOfferGetWait(Engine, &page);
        OnHttp(&page);
        // The hook runs before the request starts, so the waiting page can be up before the first
        // poll.
        WebOfferStartHttp(Engine);
        AnswerPending = true;
        break;
    }
    case NET_TAG('n', 'e', 'w', 's'): {
        WebOfferMenuData menu;
        const char *body = WebOfferGetMenu(Engine, &menu);
        OnNews(body, &menu);
        AnswerPending = true;
        break;
    }
    default:
        // AnswerPending stays false, so the next Update fetches the following block.
        break;   // passed over at the next step
    }
}

void WebOfferSession::Answer()
{
    switch (*Current)
    {
    case NET_TAG('a', 'l', 'r', 't'): {
        const int a = GetAlertAnswer();
        // A value from kWebOfferNoAnswerYet up means the player has not decided; the block stays
        // pending and is asked again at the next Update.
        if (a >= kWebOfferNoAnswerYet) return;
        WebOfferPressButton(Engine, a);
        AnswerPending = false;
        OnAlertDone();
        break;
    }
    case NET_TAG('p', 'r', 'o', 'm'): {
        const int a = GetPromoAnswer();
        if (a >= kWebOfferNoAnswerYet) return;
        WebOfferPromoData promo;
        // Read again because the copy shown by Begin is gone by now.
        WebOfferGetPromo(Engine, &promo);
        // Answers count buttons from 1, so answer 2 looks at Buttons[1]. The range check comes
        // first to keep other answers from indexing outside the four buttons, and only a '^'
        // button asks for the typed text.
        if (a >= 1 && a <= 4 && promo.Buttons[a - 1].Kind == '^' &&
            ConfirmPromoInput(promo.Promo, (int)sizeof(promo.Promo)))
        {
            promo.Promo[sizeof(promo.Promo) - 1] = 0;
            // The text must reach the engine before the button press, which moves the script on.
            WebOfferPutPromo(Engine, &promo);
        }
        WebOfferPressButton(Engine, a);
        AnswerPending = false;
        OnPromoDone();
        break;
    }
    case NET_TAG('h', 't', 't', 'p'): {
        const int a = GetHttpAnswer();
        // Polled on every pass, even when an answer is already there, since this is what advances
        // the request.
        const int shown = WebOfferPollHttp(Engine);
        if (a < kWebOfferNoAnswerYet) WebOfferPressButton(Engine, a);
        // The wait ends in two ways: the poll reports 1, with no button pressed, or the player
        // answers first.
        if (shown == 1 || a < kWebOfferNoAnswerYet)
        {
            AnswerPending = false;
            OnHttpDone();
        }
        break;
    }
    case NET_TAG('n', 'e', 'w', 's'): {
        const int a = GetNewsAnswer();
        if (a >= kWebOfferNoAnswerYet) return;
        WebOfferPressButton(Engine, a);
        AnswerPending = false;
        OnNewsDone();
        break;
    }
    default:
        AnswerPending = false;
        break;
    }
}
