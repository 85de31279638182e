#pragma once
// The dates of HTTP answers (the Last-Modified text) in their three forms:
// "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT" and
// "Sun Nov  6 08:49:37 1994". Fields not found stay -1.
struct BrokenDownTime;

int HttpDateParse(const char *text, BrokenDownTime *time);
