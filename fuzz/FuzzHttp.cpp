// Fuzz target: a web server's answers (status lines, headers, lengths, early
// closes, pieces of any size) as the HTTP client and the file fetch read
// them, through their status queries and body reads. The first byte chooses
// the reader, the read sizes and the fetch's mode; the rest is the server
// (FuzzHttpServer.h).
#include "FuzzHttpServer.h"
#include "FuzzNetMemory.h"
#include "net/lib/HttpClient.h"
#include "net/lib/HttpFetch.h"
#include "net/lib/NetSocket.h"
#include "net/lobby/HttpFetchStatus.h"

#include <cstdlib>

static void RunClient(int minimum, bool post)
{
    HttpClient *client = HttpCreate(2048);
    if (client == nullptr) std::abort();
    const int started = post ? HttpPost(client, "https://host/form", "A=1\nB=2") : HttpGet(client, "https://host/p", 3);
    if (started != 0) std::abort();
    char bytes[4096];
    for (int i = 0; i < 4000; i++)
    {
        HttpPump(client);
        HttpStatus(client, NET_TAG('c', 'o', 'd', 'e'));
        HttpStatus(client, NET_TAG('b', 'o', 'd', 'y'));
        const int n = HttpRead(client, bytes, minimum, (int)sizeof(bytes));
        if (n > (int)sizeof(bytes) || client->ReadPosition > client->Fill || client->Fill > client->BufferSize) std::abort();
        if (n == -1 || n == -2) break;
    }
    // A second request on the same client: the kept connection or a new one.
    HttpGet(client, "https://host/again", 3);
    HttpPump(client);
    HttpDestroy(client);
}

static void RunFetch(int minimum, int mode)
{
    HttpFetch *fetch = HttpFetchCreate("https://host/news.txt", mode, 1, 1024);
    if (fetch == nullptr) std::abort();
    char bytes[2048];
    for (int i = 0; i < 4000; i++)
    {
        HttpFetchService(fetch);
        HttpFetchQuery(fetch, NET_TAG('d', 'a', 't', 'e'));
        const int n = HttpFetchRead(fetch, bytes, minimum, (int)sizeof(bytes));
        if (n > (int)sizeof(bytes) || fetch->ReadPosition > fetch->Fill || fetch->Fill > fetch->BufferSize) std::abort();
        const int done = HttpFetchQuery(fetch, NET_TAG('d', 'o', 'n', 'e'));
        if (done < 0 || n == -1 || n == -4) break;
    }
    HttpFetchDestroy(fetch);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 16384) return 0;
    const uint8_t choice = data[0];
    ServerStart(data + 1, size - 1);
    const int minimum = 1 + (choice >> 3 & 7) * 100;
    if (choice & 1)
        RunFetch(minimum, 1 + (choice >> 1 & 3));
    else
        RunClient(minimum, (choice & 2) != 0);
    return 0;
}
