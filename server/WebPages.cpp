/*
 * Loads a fixed set of text pages in two languages and builds complete HTTP answers from them.
 * WebPagesLoad fills the WebPages once through ReadPage; WebPagesAnswer then parses only the
 * request line, picks a page by path and language, and wraps it with Answer. Answering reads no
 * files and changes nothing in the pages.
 */
#include "server/WebPages.h"

#include <cstdio>
#include <fstream>
#include <sstream>

static const long kPageLimit = 65536;

static bool ReadPage(const std::string &path, const std::string &webAddress, std::string *out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot read %s\n", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    *out = text.str();
    // The limit applies to the file as read, before the address is put in.
    if ((long)out->size() > kPageLimit)
    {
        std::fprintf(stderr, "vexorun-lobby: %s is larger than %ld bytes\n", path.c_str(), kPageLimit);
        return false;
    }
    // The search resumes behind the inserted address, so text that came from the address is never
    // replaced again.
    for (size_t at = out->find("{WEB}"); at != std::string::npos; at = out->find("{WEB}", at + webAddress.size()))
        out->replace(at, 5, webAddress);
    return true;
}

bool WebPagesLoad(const char *folder, const std::string &webAddress, WebPages *pages)
{
    static const char *const kLanguages[2] = {"en", "de"};
    bool ok = true;
    for (int language = 0; language < 2; language++)
    {
        const std::string suffix = std::string(".") + kLanguages[language] + ".txt";
        // &= evaluates its right side even after a failure, so one run reports every page that
        // cannot be loaded.
        ok &= ReadPage(std::string(folder) + "/terms" + suffix, webAddress, &pages->Terms[language]);
        ok &= ReadPage(std::string(folder) + "/offer" + suffix, webAddress, &pages->Offer[language]);
        ok &= ReadPage(std::string(folder) + "/news" + suffix, webAddress, &pages->News[language]);
    }
    return ok;
}

static std::string Answer(const char *status, const std::string &body)
{
    char header[256];
    std::snprintf(header, sizeof(header),
                  "HTTP/1.0 %s\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: %zu\r\n"
                  "Connection: close\r\n\r\n",
                  status, body.size());
    return header + body;
}

std::string WebPagesAnswer(const WebPages &pages, const std::string &request)
{
    const size_t lineEnd = request.find("\r\n");
    // Without a line end the whole text is taken as the request line.
    const std::string line = request.substr(0, lineEnd);
    const size_t firstBlank = line.find(' ');
    const size_t secondBlank = firstBlank == std::string::npos ? std::string::npos : line.find(' ', firstBlank + 1);
    if (secondBlank == std::string::npos || line.compare(secondBlank + 1, 5, "HTTP/") != 0)
        return Answer("400 Bad Request", "");
    if (line.compare(0, firstBlank, "GET") != 0) return Answer("405 Method Not Allowed", "");
    // For "GET /news?lang=de HTTP/1.0" the blanks are at 3 and 17, which gives the 13 characters
    // "/news?lang=de".
    const std::string target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    const size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    // The added & on both sides make the search match a whole parameter: "lang=de" becomes
    // "&lang=de&" and matches, "lang=deu" does not. Only the query is lowered, so LANG=DE works
    // while paths stay case-sensitive.
    std::string query = question == std::string::npos ? "" : "&" + target.substr(question + 1) + "&";
    for (char &c : query)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    const int language = query.find("&lang=de&") != std::string::npos ? 1 : 0;
    if (path == "/terms") return Answer("200 OK", pages.Terms[language]);
    if (path == "/offer") return Answer("200 OK", pages.Offer[language]);
    if (path == "/news") return Answer("200 OK", pages.News[language]);
    if (path == "/newspage")
    {
        static const char *const kTitles[2] = {"News", "Neuigkeiten"};
        // The literal is split because the c of "ck" is a hex digit and would be read as part of
        // the \xbc escape.
        static const char *const kBack[2] = {"Back", "Zur\xc3\xbc" "ck"};
        const std::string block = std::string("%{newspage\nCMD=news\nTITLE=") + kTitles[language] + "\nBTN1=" +
                                  kBack[language] + "\nBTN1-GOTO=start\n%}\n";
        return Answer("200 OK", block + pages.News[language]);
    }
    return Answer("404 Not Found", "");
}
