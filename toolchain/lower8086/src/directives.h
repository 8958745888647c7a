// Assembler directives: which pass to GNU as for the 8086 unchanged, which
// are dropped, and which stop the lowering.
#pragma once

#include <optional>
#include <string>

namespace lower8086 {

class Directives {
  public:
    // The directive as the 8086 assembly has it, or nothing when it is
    // dropped: .file, .ident, .addrsig, .loc and the call frame directives,
    // the linker-options and debug sections (and what they hold), and
    // alignment in code (the 8086 gains nothing by it; data
    // keeps it). Throws LowerError for a directive it does not know.
    std::optional<std::string> lower(const std::string& text, int line);

    // Whether lines now go into a section that is dropped.
    bool dropping() const { return dropping_; }

  private:
    std::string section_ = ".text";
    bool dropping_ = false;
};

}  // namespace lower8086
