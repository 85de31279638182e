#pragma once
// The game-side driver of one web-offer script: a base class with one
// virtual hook per script command, stepped once a frame by its owner (the
// web-offer screen derives from it and shows the dialogs). Each command is
// shown (begin), then its answer is polled every frame until the user has
// answered (below 6), then its done hook runs. The base answers 0 to
// everything, which ends a script at its first command. An order form
// (CMD=card) ends the script without being shown: the game collects no
// card data.
#include "net/lib/WebOfferScript.h"

#include <cstdint>

// What a script starts with: the account's texts and the script text, or an
// "http://" or "https://" address that becomes a single page command.
struct WebOfferSource
{
    const char *Persona;
    const char *ProductWord;
    const char *PlatformWord;
    const char *Language;
    const char *Country;
    const char *ProductCode;
    const char *LoginKey;
    const char *Script;
};

enum
{
    kWebOfferNoAnswerYet = 6,
};

class WebOfferSession
{
public:
    WebOfferSession();
    virtual ~WebOfferSession();

    virtual void OnAlert(const WebOfferAlertData *alert);
    virtual void OnPromo(const WebOfferPromoData *promo);
    virtual void OnHttp(const WebOfferWaitData *page);
    virtual void OnNews(const char *body, const WebOfferMenuData *menu);
    virtual int GetAlertAnswer();
    virtual int GetPromoAnswer();
    virtual int GetHttpAnswer();
    virtual int GetNewsAnswer();
    virtual void OnAlertDone();
    virtual void OnPromoDone();
    virtual void OnHttpDone();
    virtual void OnNewsDone();
    // The entered promotion code is written into code (capacity characters
    // with the terminator); true submits it.
    virtual bool ConfirmPromoInput(char *code, int capacity);
    virtual void OnScriptEnd(int status);

    // A buffer size of 0 means 153600; others are clamped to 4096..1000000.
    bool Open(int bufferSize);
    void Close();
    bool Start(const WebOfferSource &source);
    void Update();

    WebOfferScript *Engine;
    const uint32_t *Current;
    WebOfferAccount Account;
    bool AnswerPending;
    bool Ended;   // OnScriptEnd has run for the current script

private:
    void Begin();
    void Answer();
};
