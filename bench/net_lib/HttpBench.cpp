// The web side of the network library: a 64 KB answer fetched with the HTTP
// client over TLS from a loopback server of a test authority, the server
// stepped on this thread (one item: one request and its whole answer; bytes:
// the answer's body); and a script of 200 alert blocks interpreted to its end,
// each block's record read and its button pressed (one item: one script).
#include "HttpTestPeer.h"

#include "net/lib/HttpClient.h"
#include "net/lib/NetSocket.h"
#include "net/lib/SecureConnection.h"
#include "net/lib/WebOfferScript.h"

#include <benchmark/benchmark.h>

#include <string>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

const int kBody = 64 * 1024;

void BM_HttpGet64KOverTls(benchmark::State &state)
{
    if (SecureSetAuthorityFile(TestTlsKit().AuthorityFile.c_str()) != 0)
    {
        state.SkipWithError("no authority file");
        return;
    }
    HttpTestPeer peer;
    if (!peer.Listen())
    {
        state.SkipWithError("no loopback listener");
        return;
    }
    HttpClient *client = HttpCreate(16384);
    const std::string zez = "https://localhost:" + std::to_string(peer.Peer.Port) + "/big";
    const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n" + std::string(kBody, 'x');
    static char bytes[16384];
    for (auto _ : state)
    {
        if (HttpGet(client, zez.c_str(), 3) != 0)
        {
            state.SkipWithError("request not started");
            break;
        }
        bool answered = false;
        int got = 0;
        for (int i = 0; i < 200000 && got < kBody; i++)
        {
            HttpPump(client);
            if (!answered && peer.Step())
            {
                // A web server sends its answer at once rather than waiting for the reader's acknowledgements.
                const int on = 1;
                setsockopt(peer.Peer.Link, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
                peer.TakeRequest();
                peer.Write(answer);
                answered = true;
            }
            const int n = HttpRead(client, bytes, 1, (int)sizeof(bytes));
            if (n > 0) got += n;
            if (n == -2) break;
        }
        if (got != kBody)
        {
            state.SkipWithError("answer incomplete");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)kBody);
    HttpDestroy(client);
}
BENCHMARK(BM_HttpGet64KOverTls)->Unit(benchmark::kMicrosecond);

void BM_WebOfferScriptOf200Blocks(benchmark::State &state)
{
    std::string script;
    for (int i = 0; i < 200; i++)
        script += "%{b" + std::to_string(i) + "\nCMD=alrt\nTITLE=Block " + std::to_string(i) +
                  "\nMESG=\"A message to read\"\nMESG-RGB=255.128.0\nBTN1=Next\nBTN1-GOTO=$next\n%}\n";
    WebOfferScript *offer = WebOfferCreate(0);
    int blocks = 0;
    for (auto _ : state)
    {
        WebOfferLoad(offer, script.c_str());
        blocks = 0;
        while (WebOfferNextBlock(offer) != nullptr)
        {
            WebOfferAlertData alert;
            WebOfferGetAlert(offer, &alert);
            benchmark::DoNotOptimize(alert);
            WebOfferPressButton(offer, 1);
            blocks++;
        }
    }
    if (blocks != 200) state.SkipWithError("the script did not run to its end");
    state.SetItemsProcessed(state.iterations());
    WebOfferDestroy(offer);
}
BENCHMARK(BM_WebOfferScriptOf200Blocks);

}  // namespace
