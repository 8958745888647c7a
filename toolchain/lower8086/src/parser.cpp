/*
 * Turns assembly text into a Module in two passes over its lines. The first gathers function names
 * from the .type directives; the second peels labels off each line and files the rest as a
 * directive or an instruction, inside the open function or at module level. An instruction is
 * looked up in the mnemonic table, its operands are split and parsed, and an emulated form gets
 * its implied source put in front, so later code sees core operations with source before
 * destination. Text that fits no rule raises LowerError with its line number, and no partial
 * Module is returned.
 */
#include "parser.h"

#include <cctype>
#include <charconv>
#include <map>
#include <set>

namespace lower8086 {

namespace {

// Returns a copy, not a view, so the result outlives the argument; all-blank input gives "". The
// casts to unsigned char matter because std::isspace is undefined for negative char values.
std::string trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Decides how far a possible label name reaches. Blanks, '#', '(' and ',' are not in the set, so
// in "mov r5, r6" the scan stops after "mov", finds no ':' there and takes the line for something
// other than a label.
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '@';
}

// A register name: r0..r15, or pc, sp, sr, cg. -1 when not one.
int register_number(std::string_view t) {
    if (t == "pc") return pc_reg;
    if (t == "sp") return sp_reg;
    if (t == "sr") return sr_reg;
    if (t == "cg") return cg_reg;
    // No register name beyond the aliases above is shorter than two characters or longer than
    // three; this also turns away an empty string before t[0] is read.
    if (t.size() < 2 || t.size() > 3 || t[0] != 'r') return -1;
    int n = 0;
    auto [p, ec] = std::from_chars(t.data() + 1, t.data() + t.size(), n);
    // The end-pointer test refuses trailing characters: "r1x" reads as 1 but stops at the x, so it
    // is a symbol and not r1.
    if (ec != std::errc() || p != t.data() + t.size() || n > 15) return -1;
    return n;
}

// A plain decimal or 0x hexadecimal number, optionally negative.
std::optional<int32_t> number(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only when something follows it. A lone "0x" stays in base 10, stops at the
    // x and comes out as no number.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty()) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // Symbols and sums such as "buf+2" end here without a value; callers keep the text in expr and
    // leave value unset. The 64-bit v leaves room to compare with the 32-bit limit.
    if (ec != std::errc() || p != t.data() + t.size() || v > 0xFFFFFFFFLL) return std::nullopt;
    // Values above 0x7FFFFFFF wrap to negative, so 0xFFFFFFFF becomes -1. A 16-bit pattern is not
    // sign-extended: 0xFFFF stays 65535 and does not satisfy is_imm(-1).
    return static_cast<int32_t>(negative ? -v : v);
}

// Splits at commas outside parentheses only, and trims each piece.
std::vector<std::string> split_operands(std::string_view s) {
    std::vector<std::string> out;
    int depth = 0;
    std::string cur;
    for (char c : s) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Blank input gives no operands at all, which is what ret or nop needs. After a comma the last
    // piece is kept even when empty, so "r5," counts as two operands instead of passing as one.
    if (!trim(cur).empty() || !out.empty()) out.push_back(trim(cur));
    return out;
}

// How a mnemonic is read: the operation, its operand count, and for an
// emulated one the operands it adds (the source, or the source equal to the
// destination).
struct MnemonicInfo {
    // For an emulated mnemonic this is the core operation it folds into, so inc holds Op::add.
    Op op;
    int operands;  // as written
    bool byte_allowed;
    enum class Extra : uint8_t { none, imm_source, dst_as_source } extra = Extra::none;
    int32_t imm = 0;
};

// Built once on the first call and never changed, so references to its entries stay valid. Keys
// carry no size suffix. Synonyms share one operation (jz and jeq, jhs and jc, jlo and jnc), and an
// emulated entry counts only the operand that is written: "inc r5" has one here and becomes add
// #1, r5.
const std::map<std::string, MnemonicInfo, std::less<>>& mnemonics() {
    using E = MnemonicInfo::Extra;
    static const std::map<std::string, MnemonicInfo, std::less<>> table = {
        {"mov", {Op::mov, 2, true}},
        {"add", {Op::add, 2, true}},
        {"addc", {Op::addc, 2, true}},
        {"sub", {Op::sub, 2, true}},
        {"subc", {Op::subc, 2, true}},
        {"cmp", {Op::cmp, 2, true}},
        {"bit", {Op::bit, 2, true}},
        {"bic", {Op::bic, 2, true}},
        {"bis", {Op::bis, 2, true}},
        {"xor", {Op::xor_, 2, true}},
        {"and", {Op::and_, 2, true}},
        {"rra", {Op::rra, 1, true}},
        {"rrc", {Op::rrc, 1, true}},
        {"swpb", {Op::swpb, 1, false}},
        {"sxt", {Op::sxt, 1, false}},
        {"push", {Op::push, 1, true}},
        {"call", {Op::call, 1, false}},
        {"pop", {Op::pop, 1, true}},
        {"ret", {Op::ret, 0, false}},
        {"br", {Op::br, 1, false}},
        {"clrc", {Op::clrc, 0, false}},
        {"setc", {Op::setc, 0, false}},
        {"nop", {Op::nop, 0, false}},
        {"jmp", {Op::jmp, 1, false}},
        {"jeq", {Op::jeq, 1, false}},
        {"jz", {Op::jeq, 1, false}},
        {"jne", {Op::jne, 1, false}},
        {"jnz", {Op::jne, 1, false}},
        {"jc", {Op::jc, 1, false}},
        {"jhs", {Op::jc, 1, false}},
        {"jnc", {Op::jnc, 1, false}},
        {"jlo", {Op::jnc, 1, false}},
        {"jn", {Op::jn, 1, false}},
        {"jge", {Op::jge, 1, false}},
        {"jl", {Op::jl, 1, false}},
        {"clr", {Op::mov, 1, true, E::imm_source, 0}},
        {"tst", {Op::cmp, 1, true, E::imm_source, 0}},
        {"inc", {Op::add, 1, true, E::imm_source, 1}},
        {"incd", {Op::add, 1, true, E::imm_source, 2}},
        {"dec", {Op::sub, 1, true, E::imm_source, 1}},
        {"decd", {Op::sub, 1, true, E::imm_source, 2}},
        {"inv", {Op::xor_, 1, true, E::imm_source, -1}},
        {"adc", {Op::addc, 1, true, E::imm_source, 0}},
        {"sbc", {Op::subc, 1, true, E::imm_source, 0}},
        {"rla", {Op::add, 1, true, E::dst_as_source}},
        {"rlc", {Op::addc, 1, true, E::dst_as_source}},
    };
    return table;
}

}  // namespace

// Relies on the order of Op: the two-operand operations must stay first, with and_ the last of
// them.
bool is_two_operand(Op op) { return op <= Op::and_; }

// Also relies on enum order: jeq to jl must stay contiguous. jmp sits just before jeq and so is
// excluded.
bool is_conditional_jump(Op op) { return op >= Op::jeq && op <= Op::jl; }

const char* op_name(Op op) {
    // Indexed by the enum value, so a new Op needs its name inserted at the same position here.
    // Folded mnemonics give the core name: clr yields "mov".
    static const char* const names[] = {"mov",  "add", "addc", "sub", "subc", "cmp",  "bit", "bic",
                                        "bis",  "xor", "and",  "rra", "rrc",  "swpb", "sxt", "push",
                                        "call", "pop", "ret",  "br",  "clrc", "setc", "nop", "jmp",
                                        "jeq",  "jne", "jc",   "jnc", "jn",   "jge",  "jl"};
    return names[static_cast<int>(op)];
}

// Cuts at the first ';' outside a double-quoted string, then trims: .ascii "a;b" ; note keeps the
// quoted semicolon and loses the note. Quote state starts afresh on each line.
std::string strip_comment(std::string_view line) {
    bool quoted = false;
    bool escaped = false;
    size_t end = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            end = i;
            break;
        }
    }
    return trim(line.substr(0, end));
}

// Tests run from the most specific form to the least, and the order matters: a bare "sp" or "r5"
// is a register before it can be a symbol, even as a jump target, where parse_instruction then
// rejects it.
Operand parse_operand(std::string_view text, int line, bool jump_target) {
    const std::string t = trim(text);
    Operand o;
    if (t.empty()) throw LowerError(line, "empty operand");
    if (int r = register_number(t); r >= 0) {
        o.mode = Mode::reg;
        o.reg = r;
        return o;
    }
    if (t[0] == '#' || t[0] == '&') {
        o.mode = t[0] == '#' ? Mode::immediate : Mode::absolute;
        o.expr = trim(std::string_view(t).substr(1));
        if (o.expr.empty()) throw LowerError(line, "operand '" + t + "' has no value");
        o.value = number(o.expr);
        return o;
    }
    if (t[0] == '@') {
        std::string_view r = std::string_view(t).substr(1);
        o.mode = Mode::indirect;
        // The '+' has to come off before the register lookup, since "r5+" is not a register name.
        if (!r.empty() && r.back() == '+') {
            o.mode = Mode::post_inc;
            r.remove_suffix(1);
        }
        o.reg = register_number(r);
        if (o.reg < 0) throw LowerError(line, "operand '" + t + "': not a register after @");
        return o;
    }
    if (t.back() == ')') {
        // The last '(' is the one that may hold the base register, so a displacement can have
        // parentheses of its own: "(a+2)(r4)" gives expr "(a+2)" and r4.
        size_t open = t.rfind('(');
        if (open == std::string::npos) throw LowerError(line, "operand '" + t + "': unbalanced parentheses");
        int r = register_number(trim(std::string_view(t).substr(open + 1, t.size() - open - 2)));
        // When the parentheses hold no register, as in "sym+(2)", the text falls through and is
        // kept whole as a bare expression.
        if (r >= 0) {
            o.mode = Mode::indexed;
            o.reg = r;
            o.expr = trim(std::string_view(t).substr(0, open));
            // "(r5)" gets an explicit zero, so an indexed operand has a non-empty displacement and
            // here the value 0.
            if (o.expr.empty()) o.expr = "0";
            o.value = number(o.expr);
            return o;
        }
    }
    // A bare expression: a jump target, or the symbolic (PC-relative) mode,
    // which names the same address as the absolute one.
    o.mode = jump_target ? Mode::label : Mode::absolute;
    o.expr = t;
    o.value = number(t);
    return o;
}

Instruction parse_instruction(std::string_view text, int line) {
    Instruction ins;
    ins.text = trim(text);
    ins.line = line;
    size_t sp = 0;
    while (sp < ins.text.size() && !std::isspace(static_cast<unsigned char>(ins.text[sp]))) ++sp;
    std::string mnemonic = ins.text.substr(0, sp);
    ins.mnemonic = mnemonic;
    std::string base = mnemonic;
    // A ".w" suffix is dropped like no suffix at all, because word size is the default; only ".b"
    // sets byte.
    if (base.size() > 2 && (base.ends_with(".b") || base.ends_with(".w"))) {
        ins.byte = base.ends_with(".b");
        base.resize(base.size() - 2);
    }
    auto it = mnemonics().find(base);
    if (it == mnemonics().end()) throw LowerError(line, "unsupported mnemonic '" + mnemonic + "'");
    const MnemonicInfo& info = it->second;
    if (ins.byte && !info.byte_allowed) throw LowerError(line, "'" + mnemonic + "' has no byte form");
    ins.op = info.op;
    std::vector<std::string> parts = split_operands(std::string_view(ins.text).substr(sp));
    // Compares against the operands as written, before any implied source is added. The checks and
    // insertions below depend on it: a jump has exactly one operand, and an emulated form has one
    // to work on.
    if (static_cast<int>(parts.size()) != info.operands) {
        throw LowerError(line, "'" + mnemonic + "' takes " + std::to_string(info.operands) +
                                   " operand(s), got " + std::to_string(parts.size()));
    }
    // Needed before operands are parsed, since it decides whether a bare name is a label or an
    // absolute address. Only jumps set it; after call or br a bare name parses as absolute.
    const bool jump = ins.op == Op::jmp || is_conditional_jump(ins.op);
    for (const std::string& p : parts) ins.operands.push_back(parse_operand(p, line, jump));
    // Taken before the insertion below, so "inc r5" has written 1 but two operands, and the
    // written ones are at the back.
    ins.written = static_cast<int>(parts.size());
    using E = MnemonicInfo::Extra;
    if (info.extra == E::imm_source) {
        Operand imm;
        imm.mode = Mode::immediate;
        imm.value = info.imm;
        imm.expr = std::to_string(info.imm);
        // Goes in front so that src() is the implied constant and dst() is still the operand from
        // the text.
        ins.operands.insert(ins.operands.begin(), imm);
    } else if (info.extra == E::dst_as_source) {
        // "rla r5" becomes add r5, r5. The argument is an element of the vector being grown, which
        // std::vector::insert must handle for a const reference.
        ins.operands.insert(ins.operands.begin(), ins.operands[0]);
    }
    // What the MSP430 can encode: a destination is a register, indexed or
    // absolute (and so symbolic); a jump's target is a label.
    // (A one-operand instruction of format II takes @rN and @rN+ as well.)
    const bool format_one = is_two_operand(ins.op) || ins.op == Op::pop;
    const bool format_two = ins.op == Op::rra || ins.op == Op::rrc || ins.op == Op::swpb || ins.op == Op::sxt;
    if (format_one || format_two) {
        const Mode d = ins.dst().mode;
        // Runs on the folded form, so emulated mnemonics are held to the same rule: "tst @r5" is
        // cmp #0, @r5 and is refused. push, call and br are in neither group, so "push #5" passes.
        if (d == Mode::immediate || d == Mode::label ||
            (format_one && (d == Mode::indirect || d == Mode::post_inc))) {
            throw LowerError(line, "'" + ins.text + "': not a destination the MSP430 can encode");
        }
    }
    if (jump && ins.src().mode != Mode::label)
        throw LowerError(line, "'" + ins.text + "': jump to a non-label");
    return ins;
}

Module parse_module(std::string_view text) {
    // Every line, numbered from 1.
    std::vector<std::string> lines;
    size_t pos = 0;
    // The <= lets empty text, or the piece after a final newline, count as one empty line. The
    // loop still ends, because a missing newline sets nl to the size and pos to one past it.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view l = text.substr(pos, nl - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.emplace_back(l);
        pos = nl + 1;
    }
    // The function names, from their .type directives.
    std::set<std::string> function_names;
    // A separate pass, so a function's label is recognised even when its .type directive comes
    // later in the text.
    for (const std::string& raw : lines) {
        std::string t = strip_comment(raw);
        if (t.starts_with(".type") && t.find("@function") != std::string::npos) {
            std::string rest = trim(std::string_view(t).substr(5));
            // From "main, @function" this keeps "main", the part before the first comma.
            function_names.insert(trim(rest.substr(0, rest.find(','))));
        }
    }

    Module m;
    // The function now being filled, or null at module level. It points into m.functions, so it
    // must be set again after each push_back there, which may move the elements.
    Function* fn = nullptr;
    // The debug information in a function (a Debug build's): .loc gives the
    // source position of the code after it, kept for the next instruction
    // from the comment llc writes after it (file:line:column); .file, the
    // call frame directives and the labels only the debug sections name are
    // dropped, so that they do not split the function's code.
    std::string source;
    // Clearing the position keeps a .loc with no instruction after it from being attached to code
    // in a later function.
    auto end_function = [&] {
        fn = nullptr;
        source.clear();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        std::string t = strip_comment(lines[i]);
        // The test uses the stripped text, but the position is read from the raw line, since
        // strip_comment has already removed it from t. Consecutive .loc lines overwrite each
        // other, so the last one before an instruction counts.
        if (fn != nullptr && t.starts_with(".loc")) {
            const size_t semicolon = lines[i].find(';');
            source =
                semicolon == std::string::npos ? "" : trim(std::string_view(lines[i]).substr(semicolon + 1));
            continue;
        }
        // Applies only inside a function; at module level the same lines are kept as chunks.
        // .Lfunc_end is not in this list because it is needed below to close the function.
        if (fn != nullptr && (t.starts_with(".cfi_") || t.starts_with(".file") || t.starts_with(".Ltmp") ||
                              t.starts_with(".Lfunc_begin"))) {
            continue;
        }
        // Each pass peels one label, so "a: b: mov r5, r6" yields two labels and an instruction. A
        // directive or instruction takes the rest of the line and leaves the loop.
        while (!t.empty()) {
            // A label, possibly followed by more on the same line.
            size_t n = 0;
            while (n < t.size() && is_name_char(t[n])) ++n;
            if (n > 0 && n < t.size() && t[n] == ':') {
                std::string name = t.substr(0, n);
                t = trim(std::string_view(t).substr(n + 1));
                // A known function name opens a new function even while another is open, which
                // ends the earlier one.
                if (function_names.contains(name)) {
                    m.functions.push_back(Function{name, line, {}});
                    m.chunks.push_back(Chunk{Chunk::Kind::line, name + ":", line, 0});
                    // Refers to the function by index, which stays valid when m.functions grows.
                    // The label chunk pushed just before it keeps the name ahead of the body in
                    // file order.
                    m.chunks.push_back(Chunk{Chunk::Kind::function, "", line, m.functions.size() - 1});
                    fn = &m.functions.back();
                    continue;
                }
                // Closes the function first, so the end label itself lands among the module's
                // lines and not in the body.
                if (fn != nullptr && name.starts_with(".Lfunc_end")) end_function();
                if (fn != nullptr) {
                    fn->items.push_back(Item{Item::Kind::label, name, {}, line, {}});
                } else {
                    m.chunks.push_back(Chunk{Chunk::Kind::line, name + ":", line, 0});
                }
                continue;
            }
            if (t[0] == '.') {
                // These directives end the body and are then stored at module level. The others,
                // when met inside a function, stay in place as items.
                const bool ends = t.starts_with(".size") || t.starts_with(".section") || t == ".text" ||
                                  t.starts_with(".text ") || t == ".data" || t == ".bss";
                if (fn != nullptr && ends) end_function();
                if (fn != nullptr) {
                    fn->items.push_back(Item{Item::Kind::directive, t, {}, line, {}});
                } else {
                    m.chunks.push_back(Chunk{Chunk::Kind::line, t, line, 0});
                }
                break;
            }
            if (fn == nullptr) throw LowerError(line, "instruction outside a function: '" + t + "'");
            // Members of a braced list are initialised left to right, so the instruction is parsed
            // before the position is moved out.
            Item item{Item::Kind::instruction, "", parse_instruction(t, line), line, std::move(source)};
            // A moved-from string has an unspecified value, so it is emptied explicitly. Later
            // instructions then carry "" until the next .loc.
            source.clear();
            fn->items.push_back(std::move(item));
            break;
        }
    }
    return m;
}

}  // namespace lower8086
