// The base library's fatal stop. Conditions the program cannot continue from
// (a freed block with a damaged marker, a corrupt chunk tree, an exhausted heap)
// call bBreak with a message. The default handler prints the message to stderr
// and aborts; a debugger or a test may install a handler that returns, in which
// case bBreak returns and the caller carries on as best it can.
#pragma once

typedef void (*bBreakHandler)(const char *message);

// Stops the program with a message (null: "bBreak").
void bBreak(const char *message = nullptr);

// Installs a break handler (null restores the default) and returns the old one.
bBreakHandler bSetBreakHandler(bBreakHandler handler);

// The number of times bBreak has been called in this process.
int bGetBreakCount();
