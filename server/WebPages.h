#pragma once
// The lobby server's web pages, served over HTTPS on a port of their own:
// the terms of service as a web-offer script (accept or decline), a demo
// offer script, and the news text, each in English and German. The pages
// are read once at start from a fixed list of files in the pages folder;
// a request only ever chooses among them (its path never names a file).
#include <string>

struct WebPages
{
    // By page and language (0 English, 1 German).
    std::string Terms[2];
    std::string Offer[2];
    std::string News[2];
};

// Reads the six files of folder, replacing "{WEB}" in them by webAddress
// (the pages' own "https://host:port"). False with the reason on stderr
// when one is missing or too large.
bool WebPagesLoad(const char *folder, const std::string &webAddress, WebPages *pages);

enum
{
    kWebRequestLimit = 8192,   // a request header longer than this is refused
};

// The whole answer (status line, header, body) to the request header text
// (up to its blank line). GET /terms, /offer, /news and /newspage (the news
// as a script's news block), with "lang=de" in the query for German; any
// other request gets 404, another method 405.
std::string WebPagesAnswer(const WebPages &pages, const std::string &request);
