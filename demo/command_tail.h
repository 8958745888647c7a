// The program's command line, read from the command tail in its program
// segment prefix (offset 80h: a length byte, the text, 0Dh).
#pragma once

#include <cstdint>

// A menu's title and its 20 entries after the command's name.
inline constexpr int16_t most_arguments = 22;

struct CommandLine {
    int16_t count;                     // arguments kept
    bool cut;                          // more were found and dropped
    const char* args[most_arguments];  // each zero-terminated, in text
    char text[256];                    // the arguments, one after another
};

// Splits the tail at blanks and tabs. A double quote starts or ends a quoted
// stretch in which blanks belong to the argument; the quotes themselves are
// dropped, so "" is an empty argument. Arguments past the 22nd are dropped.
void read_command_tail(CommandLine& line);

// Whether a and b are the same word, capitals and small letters alike.
bool same_word(const char* a, const char* b);

// A decimal number of digits only, up to 1,000,000; false for anything else
// (an empty text, a sign, a larger number).
bool parse_unsigned(const char* text, uint32_t& value);
