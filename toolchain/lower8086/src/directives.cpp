/*
 * Sorts assembler directives by their first word into kept, dropped and refused. The section
 * directives also set state that later calls read, so one object must see the lines in file order.
 */
#include "directives.h"

#include "model.h"

#include <cctype>
#include <set>
#include <string_view>

namespace lower8086 {

namespace {

// Text that starts with a space gives an empty word, so callers pass it already trimmed on the
// left.
std::string word_of(const std::string& text) {
    size_t n = 0;
    while (n < text.size() && !std::isspace(static_cast<unsigned char>(text[n]))) ++n;
    return text.substr(0, n);
}

std::string rest_of(const std::string& text) {
    const std::string w = word_of(text);
    size_t b = w.size();
    while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    // With no arguments b equals the size, and substr then gives an empty string.
    return text.substr(b);
}

// The section name of a .section directive (quoted or not).
std::string section_name(const std::string& args) {
    // Without a comma find gives npos and the whole text is taken; .text.f,"ax",@progbits gives
    // .text.f.
    std::string name = args.substr(0, args.find(','));
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return name;
}

const std::set<std::string, std::less<>>& passed() {
    // The same meaning and size for both targets (.short and .word are two
    // bytes, .long four).
    static const std::set<std::string, std::less<>> names = {
        ".globl", ".global", ".weak",  ".hidden", ".local", ".type", ".size", ".comm",
        ".lcomm", ".byte",   ".short", ".word",   ".long",  ".quad", ".zero", ".skip",
        ".space", ".ascii",  ".asciz", ".string", ".set",   ".equ",
    };
    return names;
}

}  // namespace

std::optional<std::string> Directives::lower(const std::string& text, int line) {
    const std::string w = word_of(text);
    if (w == ".file" || w == ".ident" || w == ".addrsig" || w == ".addrsig_sym" || w == ".loc" ||
        w.starts_with(".cfi_")) {
        return std::nullopt;
    }
    if (w == ".section" || w == ".text" || w == ".data" || w == ".bss") {
        section_ = w == ".section" ? section_name(rest_of(text)) : w;
        // Worked out afresh at each section directive, so the next kept section ends the dropping.
        dropping_ = text.find("@llvm_linker_options") != std::string::npos || section_.starts_with(".debug_");
        if (dropping_) return std::nullopt;
        return text;
    }
    // Comes before the checks below, so an unknown directive inside a dropped section does not
    // throw.
    if (dropping_) return std::nullopt;
    if (w == ".p2align" || w == ".align" || w == ".balign") {
        if (section_ == ".text" || section_.starts_with(".text.")) return std::nullopt;
        return text;
    }
    if (passed().contains(w)) return text;
    throw LowerError(line, "unsupported directive '" + w + "'");
}

}  // namespace lower8086
