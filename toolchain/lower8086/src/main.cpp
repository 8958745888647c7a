// lower8086 INPUT.s OUTPUT.s: clang's MSP430 assembly (llc -march=msp430)
// to 8086 assembly for GNU as. A form it cannot lower exactly stops it with
// "INPUT.s:LINE: message" on standard error and status 1; OUTPUT.s is then
// not written.
#include "lowering.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    bool forms = false;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--forms") {
        forms = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::cerr << "usage: lower8086 [--forms] INPUT.s OUTPUT.s\n"
                     "  Lowers clang's MSP430 assembly to 8086 assembly for GNU as.\n"
                     "  --forms  list the instruction forms lowered, with their counts, on standard output\n";
        return 2;
    }
    const std::string input = argv[first];
    const std::string output = argv[first + 1];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input << ": cannot read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    lower8086::LowerResult result;
    try {
        result = lower8086::lower_text(text.str());
    } catch (const lower8086::LowerError& e) {
        std::cerr << input << ":" << e.line() << ": " << e.what() << "\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << result.text;
    if (!out.flush()) {
        std::cerr << output << ": cannot write\n";
        return 1;
    }
    if (forms) {
        for (const auto& [form, count] : result.forms) std::cout << count << "\t" << form << "\n";
    }
    return 0;
}
