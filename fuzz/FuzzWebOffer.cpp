// Fuzz target: web-offer scripts as a server would send them, walked block
// by block with the buttons the input chooses, their requests answered by
// the server the input plays (FuzzHttpServer.h), and the variable
// substitution of request addresses. Input: a two-byte length and the
// script, then button choices, then the server's pieces.
#include "FuzzHttpServer.h"
#include "FuzzNetMemory.h"
#include "net/lib/NetSocket.h"
#include "net/lib/WebOfferScript.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 16384) return 0;
    size_t scriptLength = (size_t)data[0] << 8 | data[1];
    if (scriptLength > size - 2) scriptLength = size - 2;
    const std::string script((const char *)data + 2, scriptLength);
    const uint8_t *rest = data + 2 + scriptLength;
    size_t restSize = size - 2 - scriptLength;
    const size_t choices = restSize < 16 ? restSize : 16;
    ServerStart(rest + choices, restSize - choices);

    // The substitution alone, over the script's first line as an address.
    char zez[256];
    std::snprintf(zez, sizeof(zez), "%.*s", (int)std::min<size_t>(script.find('\n'), 255), script.c_str());
    WebOfferSubstitute(zez, sizeof(zez), script.c_str());
    if (std::strlen(zez) > 255) std::abort();

    WebOfferScript *offer = WebOfferCreate(4096);
    if (offer == nullptr) std::abort();
    WebOfferAccount account = {};
    std::strcpy(account.Persona, "racer$PERS$");
    WebOfferSetParams(offer, &account);
    WebOfferLoad(offer, script.c_str());
    size_t choice = 0;
    for (int step = 0; step < 64; step++)
    {
        const uint32_t *command = WebOfferNextBlock(offer);
        if (command == nullptr) break;
        WebOfferAlertData alert;
        WebOfferPromoData promo;
        WebOfferWaitData wait;
        WebOfferMenuData menu;
        WebOfferGetAlert(offer, &alert);
        WebOfferGetPromo(offer, &promo);
        WebOfferGetWait(offer, &wait);
        const char *body = WebOfferGetMenu(offer, &menu);
        if (body == nullptr || std::strlen(body) > (size_t)offer->BufferSize) std::abort();
        const int button = choices > 0 ? rest[choice++ % choices] % 6 : 1;
        if (*command == NET_TAG('h', 't', 't', 'p'))
        {
            WebOfferStartHttp(offer);
            // The server's bytes end in a close, so every request ends.
            for (int i = 0; i < 2000 && offer->RequestState != WEBOFFER_REQUEST_NONE; i++) WebOfferPollHttp(offer);
            if (offer->RequestState != WEBOFFER_REQUEST_NONE) std::abort();
            if (button == 5) WebOfferPressButton(offer, 1);
        }
        else
        {
            if (*command == NET_TAG('p', 'r', 'o', 'm')) WebOfferPutPromo(offer, &promo);
            WebOfferPressButton(offer, button);
        }
        if (std::strlen(offer->Script) > (size_t)offer->BufferSize) std::abort();
    }
    WebOfferDestroy(offer);
    return 0;
}
