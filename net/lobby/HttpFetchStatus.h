#pragma once
// Following and consuming an HTTP file fetch without touching its insides:
// questions by four-character selector, and the received body bytes.
#include <cstdint>

struct HttpFetch;

// "done": 1 complete, -1 failed, else 0. "data": 1 once the header is in
// (reading the body or complete), -1 failed, else 0. "mode": the mode.
// "body", "code", "date", "head": content length, status code, Last-Modified
// and header length once the header is in; any other selector 0 then. All
// of these give -1 after a failure and -2 before the header.
int HttpFetchQuery(HttpFetch *fetch, uint32_t selector);
// Bytes delivered into destination (which may be null); 0 when fewer than
// minimum are ready; -1 complete with nothing left; -2 failed; -3 before
// the header; -4 in the header-only mode.
int HttpFetchRead(HttpFetch *fetch, void *destination, int minimum, int maximum);
