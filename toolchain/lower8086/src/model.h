// The MSP430 assembly that clang's back end writes, as the lowering sees it:
// operands, instructions (emulated mnemonics folded into the core ones they
// stand for), functions and the lines between them.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lower8086 {

// A form or operand the lowering cannot translate exactly: the run stops
// with "FILE:LINE: message".
class LowerError : public std::runtime_error {
  public:
    LowerError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// MSP430 register numbers with a role of their own.
inline constexpr int pc_reg = 0;
inline constexpr int sp_reg = 1;
inline constexpr int sr_reg = 2;
inline constexpr int cg_reg = 3;

enum class Mode : uint8_t {
    reg,        // rN
    indexed,    // expr(rN)
    indirect,   // @rN
    post_inc,   // @rN+
    absolute,   // &expr (also a bare expr: the symbolic mode names the same address)
    immediate,  // #expr
    label,      // the target of a jump or call written without #
};

struct Operand {
    Mode mode = Mode::reg;
    int reg = -1;                  // reg, indexed, indirect, post_inc
    std::string expr;              // displacement, address or value; "" for none
    std::optional<int32_t> value;  // expr as a number, when it is one

    bool is_reg(int n) const { return mode == Mode::reg && reg == n; }
    bool is_memory() const {
        return mode == Mode::indexed || mode == Mode::indirect || mode == Mode::post_inc ||
               mode == Mode::absolute;
    }
    // The register an address is formed from (indexed, indirect, post_inc).
    bool has_base() const {
        return mode == Mode::indexed || mode == Mode::indirect || mode == Mode::post_inc;
    }
    bool is_imm(int32_t v) const { return mode == Mode::immediate && value && *value == v; }
};

// The operations after folding the emulated mnemonics (clr = mov #0, tst =
// cmp #0, inc = add #1, rla = add d,d, ...). pop, ret, br, clrc and setc keep
// their own operation: each is lowered as a whole.
enum class Op : uint8_t {
    mov,
    add,
    addc,
    sub,
    subc,
    cmp,
    bit,
    bic,
    bis,
    xor_,
    and_,  // two operands
    rra,
    rrc,
    swpb,
    sxt,
    push,
    call,  // one operand
    pop,
    ret,
    br,
    clrc,
    setc,
    nop,  // emulated, kept
    jmp,
    jeq,
    jne,
    jc,
    jnc,
    jn,
    jge,
    jl,  // jumps
};

bool is_two_operand(Op op);
bool is_conditional_jump(Op op);
const char* op_name(Op op);

struct Instruction {
    Op op = Op::nop;
    bool byte = false;              // .b
    std::vector<Operand> operands;  // source then destination
    int written = 0;                // how many of them the text gives (the last ones)
    std::string mnemonic;           // as written (emulated ones kept), for messages and forms
    std::string text;               // the whole instruction as written
    int line = 0;

    const Operand& src() const { return operands.at(0); }
    const Operand& dst() const { return operands.back(); }
};

// One line of a function body.
struct Item {
    enum class Kind : uint8_t { label, instruction, directive } kind = Kind::directive;
    std::string text;  // label name, or directive as written
    Instruction ins;
    int line = 0;
    std::string source;  // instruction: "file:line:column" of the source from here on (a .loc before it)
};

struct Function {
    std::string name;
    int line = 0;
    std::vector<Item> items;
};

// The file in order: top-level lines (directives, data labels) and functions.
struct Chunk {
    enum class Kind : uint8_t { line, function } kind = Kind::line;
    std::string text;  // directive or label line
    int line = 0;
    size_t function = 0;  // index into Module::functions
};

struct Module {
    std::vector<Chunk> chunks;
    std::vector<Function> functions;
};

}  // namespace lower8086
