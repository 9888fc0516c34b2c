// The argument text of a call into page script: one text in which ':'
// separates the arguments ("5:abc,def" is the two arguments 5 and abc,def).
#pragma once

// Splits text in place: every ':' is a separator, runs of separators count
// as one, and separators at either end make no argument, so no argument is
// ever empty ("5::a:" gives 5 and a; "" and ":::" give none). The separator
// that ends each argument is overwritten with '\0' and tokens[i] points at
// argument i inside text. Returns the number of arguments; -1 when text holds
// more than capacity of them, in which case text and tokens are left
// unchanged. A null text has no arguments.
int SplitScriptArguments(char* text, char** tokens, int capacity);
