// The base library's stop for programming errors. Conditions the program
// cannot continue from (a freed block with a damaged marker, an exhausted heap,
// an address outside the memory pools) call bBreak with a message. Damaged data
// is never one of them: its readers refuse it with a report instead.
//
// The default handler prints the message on the alert channel (to the error
// stream as well as the console) and ends the process at once with exit code
// B_BREAK_EXIT_CODE, leaving no core dump and running no exit lists (the state
// they would touch may be what broke). A debugger or a test may install a
// handler that returns, in which case bBreak returns and the caller carries on
// as best it can.
#pragma once

typedef void (*bBreakHandler)(const char *message);

enum
{
    B_BREAK_EXIT_CODE = 70,
};

// Stops the program with a message (null: "bBreak").
void bBreak(const char *message = nullptr);

// Installs a break handler (null restores the default) and returns the old one.
bBreakHandler bSetBreakHandler(bBreakHandler handler);

// The number of times bBreak has been called in this process.
int bGetBreakCount();
