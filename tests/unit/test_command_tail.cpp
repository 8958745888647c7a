/*
 * Checks how the command tail in the program's memory is split into arguments. Each test writes a
 * tail with its length byte, has it parsed through args() and compares the resulting strings, from
 * plain splitting and quotes to tails that fill or overstate the room.
 */
#include "demo/command_tail.h"
#include "fixture.h"

#include <string>
#include <vector>

namespace {

class CommandTail : public MachineTest {
  protected:
    void put_tail(const std::string& text, int length = -1) { put_command_tail(text, length); }
    std::vector<std::string> args() {
        // The same object serves every call, so a parse must not keep arguments of the one before;
        // the returned strings are copies and outlast the next call.
        static CommandLine line;
        read_command_tail(line);
        return {line.args, line.args + line.count};
    }
};

TEST_F(CommandTail, SplitsAtBlanksAndKeepsQuotedBlanks) {
    struct Case {
        std::string tail;
        std::vector<std::string> args;
    };
    // Quotes join rather than split: a"b c"d gives the single argument ab cd. An empty pair still
    // counts as an argument, and an unclosed quote runs to the end.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {" YESNO \"Park the heads\"", {"YESNO", "Park the heads"}},
        {" PROMPT Name 20", {"PROMPT", "Name", "20"}},
        {"\tNOTICE\t\"\"", {"NOTICE", ""}},
        {" a\"b c\"d e", {"ab cd", "e"}},
        {" \"unclosed quote", {"unclosed quote"}},
        {" x \"\" \"\" y", {"x", "", "", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        put_tail(c.tail);
        EXPECT_EQ(args(), c.args);
    }
}

TEST_F(CommandTail, StopsAtTheLengthOrTheCarriageReturn) {
    put_tail(" one two three", 8);  // " one two"
    EXPECT_EQ(args(), (std::vector<std::string>{"one", "two"}));
    // The length covers all 8 bytes, so only the carriage return can end this one.
    put_tail(std::string(" one\rtwo"), 8);
    EXPECT_EQ(args(), (std::vector<std::string>{"one"}));
}

TEST_F(CommandTail, FullTailsFitAndExtraArgumentsAreDropped) {
    std::string tail;
    for (int i = 0; i < 63; ++i) tail += " x";
    tail += " ";
    put_tail(tail);  // 127 bytes, 63 arguments
    const std::vector<std::string> a = args();
    EXPECT_EQ(a.size(), static_cast<size_t>(most_arguments));
    for (const std::string& s : a) EXPECT_EQ(s, "x");

    put_tail(std::string(127, 'w'), 255);  // a length past the tail's room
    const std::vector<std::string> one = args();
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0], std::string(127, 'w'));
}

}  // namespace
