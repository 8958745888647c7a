// The form table: every instruction and operand form the lowering takes,
// each run on rows of inputs (registers, memory, incoming flags) under
// Unicorn and compared with the MSP430 model, with the flags that are still
// read afterwards observed through the jumps that read them (and the status
// register read as data).
//
// A form is the mnemonic as clang writes it with the 8086 kind of each
// operand (lowering.h, form_of). Each form comes as one or more instances
// (concrete registers and values), each instance in several variants: which
// flags are read after it, and for an instruction that reads the carry or
// leaves the flags alone, what set them before (a carry in each of the
// senses the lowering tracks).
#include "harness.h"
#include "lowering.h"
#include "parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>

namespace lower8086::test {
namespace {

// ------------------------------------------------------------ operands
// An operand of an instance, with what its register must hold.
struct Pick {
    std::string text;
    int reg = -1;  // the register it names (as a register or a base)
    enum class Role : uint8_t { none, data, address, index, callee } role = Role::none;
    bool memory = false;  // the row's value goes to memory at its address
};

const std::vector<int>& family(const std::string& cls) {
    static const std::map<std::string, std::vector<int>> families = {
        {"R8", {12, 13, 14}}, {"RW", {10, 9}}, {"RM", {15, 11, 5, 8}}};
    return families.at(cls);
}

// The register family of a class ("N(R8)" -> R8), or "".
std::string family_of(const std::string& cls) {
    for (const char* f : {"R8", "RW", "RM"}) {
        if (cls.find(f) != std::string::npos) return f;
    }
    return "";
}

// Concrete operands of a class, avoiding the registers in used; several
// where the class has variants worth running (a numeric and a symbolic
// displacement, immediates of each size). same: use this register.
std::vector<Pick> picks(const std::string& cls, const std::set<int>& used, int same = -1) {
    using Role = Pick::Role;
    std::vector<Pick> out;
    const std::string fam = family_of(cls);
    int reg = same;
    if (!fam.empty() && reg < 0) {
        for (int r : family(fam)) {
            if (!used.contains(r)) {
                reg = r;
                break;
            }
        }
        if (reg < 0) return out;
    }
    const std::string rn = "r" + std::to_string(reg);
    if (cls == "R8" || cls == "RW" || cls == "RM") {
        out.push_back({rn, reg, Role::data, false});
    } else if (cls == "SP") {
        out.push_back({"r1", 1, Role::none, false});
    } else if (cls == "SR") {
        out.push_back({"r2", 2, Role::none, false});
    } else if (cls == "#k") {
        for (const char* v : {"#4660", "#-32768", "#127", "#240"}) out.push_back({v, -1, Role::none, false});
    } else if (cls == "#sym") {
        out.push_back({"#__tdata+4", -1, Role::none, false});
    } else if (cls.starts_with("#")) {
        out.push_back({cls, -1, Role::none, false});
    } else if (cls == "&a") {
        out.push_back({"&__tdata+8", -1, Role::none, true});
    } else if (cls == "N(SP)") {
        out.push_back({"2(r1)", 1, Role::none, true});
        out.push_back({"6(r1)", 1, Role::none, true});
    } else if (cls == "@SP") {
        out.push_back({"@r1", 1, Role::none, true});
    } else if (cls.starts_with("N(")) {
        out.push_back({"4(" + rn + ")", reg, Role::address, true});
        out.push_back({"__tdata+6(" + rn + ")", reg, Role::index, true});
    } else if (cls.starts_with("@") && cls.ends_with("+")) {
        out.push_back({"@" + rn + "+", reg, Role::address, true});
    } else if (cls.starts_with("@")) {
        out.push_back({"@" + rn, reg, Role::address, true});
    }
    return out;
}

// ----------------------------------------------------------- variants
// What sets the flags before the instruction (r6, r7 hold row values).
const std::map<std::string, std::string>& prefixes() {
    static const std::map<std::string, std::string> p = {
        {"none", ""},
        {"setc", "\tsetc\n"},
        {"clrc", "\tclrc\n"},
        {"cmp", "\tcmp\tr7, r6\n"},  // carry = NOT borrow
        {"add", "\tadd\tr7, r6\n"},  // carry = carry
        {"bit", "\tbit\tr7, r6\n"},  // carry = NOT Z
    };
    return p;
}

// The flags read after it: jumps that write cells __obs_0 (Z), __obs_1
// (C), __obs_2 (N xor V), __obs_3 (N), or the status register as data.
std::string observer(const std::string& kind, const std::string& p) {
    std::ostringstream s;
    auto set = [&](int cell) { s << "\tmov\t#1, &__obs_" << cell << "\n"; };
    if (kind == "A") {
        s << "\tjne\t" << p << "a1\n";
        set(0);
        s << p << "a1:\n\tjnc\t" << p << "a2\n";
        set(1);
        s << p << "a2:\n\tjge\t" << p << "a3\n";
        set(2);
        s << p << "a3:\n\tjn\t" << p << "a4\n\tjmp\t" << p << "a5\n" << p << "a4:\n";
        set(3);
        s << p << "a5:\n";
    } else if (kind == "B") {
        s << "\tjeq\t" << p << "b1\n";
        set(0);
        s << p << "b1:\n\tjc\t" << p << "b2\n";
        set(1);
        s << p << "b2:\n\tjl\t" << p << "b3\n";
        set(2);
        s << p << "b3:\n";
    } else if (kind == "Z") {
        s << "\tjeq\t" << p << "z1\n";
        set(0);
        s << p << "z1:\n";
    } else if (kind == "C") {
        s << "\tjhs\t" << p << "c1\n";
        set(1);
        s << p << "c1:\n";
    } else if (kind == "L") {
        s << "\tjl\t" << p << "l1\n";
        set(2);
        s << p << "l1:\n";
    } else if (kind == "S") {
        s << "\tmov\tr2, &__obs_4\n";
    } else if (kind == "T") {
        // clang's boolean of the carry: 1 AND NOT SR.
        s << "\tmov\t#1, r6\n\tbic\tr2, r6\n";
    }
    return s.str();
}

// ------------------------------------------------------------ instances
struct Instance {
    std::string text;       // the instruction under test
    std::string setup;      // instructions before the prefix (push for a pop)
    std::string teardown;   // after the observers (pop for a push)
    std::vector<Pick> ops;  // its operands, source first
    std::string form;
};

struct Row {
    uint16_t src, dst, r6, r7, flags;
};

const std::vector<Row>& rows() {
    // Values at the 8- and 16-bit boundaries; flags_in: x86 CF, ZF, SF, OF.
    static const std::vector<Row> r = {
        {0x0000, 0x0000, 0x0001, 0x0001, 0x0000}, {0x0001, 0xFFFF, 0x8000, 0x0001, 0x0801},
        {0x7FFF, 0x0001, 0x0001, 0x8000, 0x0040}, {0x8000, 0xFFFF, 0x1234, 0x1234, 0x0080},
        {0xFFFF, 0xFFFF, 0x7FFF, 0xFFFF, 0x08C1}, {0x1234, 0xA5C3, 0x0000, 0x0001, 0x0001},
        {0x0080, 0x007F, 0xFFFF, 0x0001, 0x0000}, {0x00FF, 0x8001, 0x00F0, 0x000F, 0x0041},
        {0x807F, 0x7F80, 0x8000, 0x8000, 0x0800},
    };
    return r;
}

enum class Kind : uint8_t { defines, reads_carry, keeps };

struct Mnemonic {
    std::string name;  // as clang writes it, with .b where it is a byte form
    int operands;      // written
    Kind kind;
    std::vector<std::string> src, dst;  // classes
};

const std::vector<std::string> all_sources = {
    "R8", "RW",    "RM",    "SP",    "SR",    "#0",  "#1",  "#2",  "#4",  "#8",   "#-1",  "#k",  "#sym",
    "&a", "N(R8)", "N(RW)", "N(RM)", "N(SP)", "@R8", "@RW", "@RM", "@SP", "@R8+", "@RW+", "@RM+"};
const std::vector<std::string> all_destinations = {"R8",    "RW",    "RM",    "&a",
                                                   "N(R8)", "N(RW)", "N(RM)", "N(SP)"};
const std::vector<std::string> one_operand = {"R8",    "RW",  "RM",  "&a",  "N(R8)", "N(RW)", "N(RM)",
                                              "N(SP)", "@R8", "@RW", "@RM", "@R8+",  "@RW+",  "@RM+"};

std::vector<Mnemonic> mnemonics() {
    std::vector<Mnemonic> m;
    auto both = [&](const std::string& n, int ops, Kind k, const std::vector<std::string>& s,
                    const std::vector<std::string>& d) {
        m.push_back({n, ops, k, s, d});
        m.push_back({n + ".b", ops, k, s, d});
    };
    for (const char* n : {"add", "sub", "cmp", "bit", "and", "xor"})
        both(n, 2, Kind::defines, all_sources, all_destinations);
    // SP made and dropped by a constant (the frame), undone after the observers.
    for (const char* n : {"add", "sub"})
        m.push_back({n, 2, Kind::defines, {"#0", "#2", "#4", "#8", "#k"}, {"SP"}});
    for (const char* n : {"addc", "subc"}) both(n, 2, Kind::reads_carry, all_sources, all_destinations);
    for (const char* n : {"mov", "bic", "bis"}) both(n, 2, Kind::keeps, all_sources, all_destinations);
    for (const char* n : {"tst", "inc", "incd", "dec", "decd", "inv", "rla"})
        both(n, 1, Kind::defines, {}, all_destinations);
    for (const char* n : {"rlc", "adc", "sbc"}) both(n, 1, Kind::reads_carry, {}, all_destinations);
    both("clr", 1, Kind::keeps, {}, all_destinations);
    both("rra", 1, Kind::defines, {}, one_operand);
    both("rrc", 1, Kind::reads_carry, {}, one_operand);
    m.push_back({"swpb", 1, Kind::keeps, {}, one_operand});
    m.push_back({"sxt", 1, Kind::defines, {}, one_operand});
    std::vector<std::string> push_src = one_operand;
    for (const char* c : {"SR", "#0", "#1", "#-1", "#k", "#sym", "@SP"}) push_src.push_back(c);
    both("push", 1, Kind::keeps, {}, push_src);
    both("pop", 1, Kind::keeps, {}, all_destinations);
    m.push_back({"call",
                 1,
                 Kind::defines,
                 {},
                 {"#sym", "R8", "RW", "RM", "&a", "N(R8)", "N(RW)", "N(RM)", "N(SP)", "@R8", "@RW", "@RM"}});
    return m;
}

// A mnemonic with its destinations: "add" and "add SP" are separate tests.
std::string test_name(const Mnemonic& m) {
    return m.dst == std::vector<std::string>{"SP"} ? m.name + " SP" : m.name;
}

std::vector<Instance> instances(const Mnemonic& mn) {
    std::vector<Instance> out;
    auto add = [&](std::vector<Pick> ops, const std::string& setup = "", const std::string& teardown = "") {
        Instance in;
        in.ops = ops;
        in.setup = setup;
        in.teardown = teardown;
        in.text = "\t" + mn.name + "\t";
        for (size_t k = 0; k < ops.size(); ++k) in.text += (k ? ", " : "") + ops[k].text;
        out.push_back(in);
    };
    if (mn.operands == 1) {
        for (const std::string& d : mn.dst) {
            std::vector<Pick> ps;
            if (mn.name.starts_with("call")) {
                if (d == "#sym") {
                    ps.push_back({"#__t_callee", -1, Pick::Role::none, false});
                } else {
                    for (Pick p : picks(d, {})) {
                        if (p.role == Pick::Role::data) p.role = Pick::Role::callee;
                        ps.push_back(p);
                    }
                }
            } else {
                ps = picks(d, {6, 7});
            }
            for (const Pick& p : ps) {
                add({p}, mn.name.starts_with("pop") ? "\tpush\tr7\n" : "",
                    mn.name.starts_with("push") ? "\tpop\tr7\n" : "");
            }
        }
        return out;
    }
    if (mn.dst == std::vector<std::string>{"SP"}) {
        for (const std::string& sc : mn.src) {
            for (const Pick& sp : picks(sc, {})) {
                // add drops what a sub before it made; sub's frame is dropped after.
                const Pick r1{"r1", 1, Pick::Role::none, false};
                if (mn.name == "add") {
                    add({sp, r1}, "\tsub\t" + sp.text + ", r1\n");
                } else {
                    add({sp, r1}, "", "\tadd\t" + sp.text + ", r1\n");
                }
            }
        }
        return out;
    }
    for (const std::string& d : mn.dst) {
        for (const Pick& dp : picks(d, {6, 7})) {
            for (const std::string& s : mn.src) {
                std::set<int> used = {6, 7};
                if (dp.reg >= 0) used.insert(dp.reg);
                for (const Pick& sp : picks(s, used)) add({sp, dp});
                // The same register on both sides, where the families meet.
                if (dp.reg >= 4 && family_of(s) == family_of(d) && !s.ends_with("+") &&
                    (s == d || d.size() > 2 || s.size() > 2)) {
                    for (const Pick& sp : picks(s, {}, dp.reg)) {
                        // One register cannot be both an address and a small index.
                        const bool base_s = sp.role == Pick::Role::address || sp.role == Pick::Role::index;
                        const bool base_d = dp.role == Pick::Role::address || dp.role == Pick::Role::index;
                        if (base_s && base_d && sp.role != dp.role) continue;
                        add({sp, dp});
                    }
                }
            }
        }
    }
    return out;
}

// The machine state of one row for an instance: registers by role, the
// values at the operands' addresses.
Msp430State start_state(const Instance& in, const Row& row, const Msp430Model& model) {
    Msp430State s;
    uint32_t seed = 0x9E3779B9U ^ row.src ^ (row.dst << 16);
    auto next = [&] {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<uint8_t>(seed >> 24);
    };
    for (uint16_t a = data_base; a < data_base + data_size; ++a) s.mem[a] = next();
    for (uint16_t a = stack_low; a < frame_end; ++a) s.mem[a] = next();
    for (int r = 4; r < 16; ++r) s.r[r] = static_cast<uint16_t>(0x5A00 + r * 0x111);
    s.r[6] = row.r6;
    s.r[7] = row.r7;
    s.r[sp_reg] = entry_sp;
    s.set_word(entry_sp, return_trap);  // the return address, as the harness pushes it
    s.c = row.flags & 1;
    s.z = row.flags & 0x40;
    s.n = row.flags & 0x80;
    s.v = row.flags & 0x800;
    // Registers first (a base may also be the other operand's data), then
    // the values in memory at the addresses they give.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < in.ops.size(); ++k) {
            const Pick& p = in.ops[k];
            const uint16_t value = k == 0 && in.ops.size() == 2 ? row.src : row.dst;
            const bool base = p.role == Pick::Role::address || p.role == Pick::Role::index;
            if (base != (pass == 1)) continue;  // a base wins over data in the same register
            switch (p.role) {
                case Pick::Role::data: s.r[p.reg] = value; break;
                case Pick::Role::address:
                    s.r[p.reg] = static_cast<uint16_t>(data_base + 0x40 + 0x20 * k);
                    break;
                case Pick::Role::index: s.r[p.reg] = static_cast<uint16_t>(0x20 + 0x40 * k); break;
                case Pick::Role::callee: s.r[p.reg] = callee_address; break;
                case Pick::Role::none: break;
            }
        }
    }
    for (size_t k = 0; k < in.ops.size(); ++k) {
        const Pick& p = in.ops[k];
        if (!p.memory) continue;
        Operand o = parse_operand(p.text, 0, false);
        const uint16_t a = model.address_of(o, s);
        if (o.reg == sp_reg && a == entry_sp) continue;  // the return address stays
        if (o.reg != sp_reg && (a < data_base || a + 1 >= data_base + data_size))
            throw std::runtime_error("instance addresses outside the data: " + in.text);
        const uint16_t value = k == 0 && in.ops.size() == 2 ? row.src : row.dst;
        const bool call = in.text.find("call") != std::string::npos;
        s.set_word(a, call ? callee_address : value);
    }
    return s;
}

std::string hex(uint16_t v) {
    std::ostringstream s;
    s << std::hex << std::setw(4) << std::setfill('0') << v;
    return s.str();
}

// Compares the 8086 run with the model: registers r4-r15 and SP, data,
// cells, the frame from SP up; "" when they agree.
std::string compare(const Msp430State& want, const X86Result& got) {
    std::ostringstream d;
    if (!got.error.empty()) d << "run: " << got.error << "; ";
    for (int r = 4; r < 16; ++r) {
        if (want.r[r] != got.r[r])
            d << "r" << r << " " << hex(got.r[r]) << " want " << hex(want.r[r]) << "; ";
    }
    if (want.r[sp_reg] != got.r[sp_reg])
        d << "SP " << hex(got.r[sp_reg]) << " want " << hex(want.r[sp_reg]) << "; ";
    auto region = [&](uint16_t from, uint16_t to, const char* what) {
        for (uint32_t a = from; a < to; ++a) {
            if (want.mem[a] != got.mem[a]) {
                d << what << " byte " << hex(static_cast<uint16_t>(a)) << " " << hex(got.mem[a]) << " want "
                  << hex(want.mem[a]) << "; ";
                return;
            }
        }
    };
    region(data_base, data_base + data_size, "data");
    region(cells_base, calls_cell + 2, "cell");
    region(want.r[sp_reg], frame_end, "stack");
    if (got.direction_flag) d << "DF set; ";
    return d.str();
}

struct Variant {
    std::string prefix, obs;
};

std::vector<Variant> variants(Kind k, const std::string& name) {
    std::vector<Variant> v;
    if (name.starts_with("call")) return {{"none", "none"}};
    switch (k) {
        case Kind::defines:
            for (const char* o : {"none", "A", "B", "Z", "C", "L", "S", "T"}) v.push_back({"none", o});
            break;
        case Kind::reads_carry:
            for (const char* p : {"setc", "clrc", "cmp", "add", "bit"}) {
                for (const char* o : {"none", "A", "C", "S"}) v.push_back({p, o});
            }
            break;
        case Kind::keeps:
            v.push_back({"none", "none"});
            for (const char* p : {"cmp", "bit", "add"}) {
                for (const char* o : {"A", "S"}) v.push_back({p, o});
            }
            break;
    }
    return v;
}

class FormTable : public ::testing::TestWithParam<std::string> {};

TEST_P(FormTable, MatchesTheModel) {
    const std::string wanted = GetParam();
    const Msp430Model model(test_symbols(), model_call);
    std::vector<Mnemonic> ms;
    for (const Mnemonic& m : mnemonics()) {
        if (test_name(m) == wanted) ms.push_back(m);
    }
    ASSERT_EQ(ms.size(), 1U);
    const Mnemonic& mn = ms[0];
    struct Case {
        Instance in;
        Variant v;
        int line;  // of the instruction under test in its function's text
    };
    std::vector<Case> cases;
    for (const Instance& in : instances(mn)) {
        for (const Variant& v : variants(mn.kind, mn.name)) {
            const std::string& p = prefixes().at(v.prefix);
            const int line = 5 + static_cast<int>(std::count(in.setup.begin(), in.setup.end(), '\n') +
                                                  std::count(p.begin(), p.end(), '\n'));
            cases.push_back({in, v, line});
        }
    }
    std::set<std::string> accepted, refused_forms;
    std::map<std::string, std::string> refusals;
    int runs = 0, failures = 0, refused = 0;
    const size_t per_batch = 700;
    for (size_t first = 0; first < cases.size(); first += per_batch) {
        Batch batch;
        const size_t last = std::min(cases.size(), first + per_batch);
        for (size_t i = first; i < last; ++i) {
            const Case& c = cases[i];
            const std::string name = "t" + std::to_string(i);
            std::ostringstream text;
            text << "\t.text\n\t.globl\t" << name << "\n\t.type\t" << name << ",@function\n"
                 << name << ":\n"
                 << c.in.setup << prefixes().at(c.v.prefix) << c.in.text << "\n"
                 << observer(c.v.obs, ".L" + name) << c.in.teardown << "\tret\n.Lfunc_end" << i << ":\n"
                 << name << "_end:\n\t.size\t" << name << ", .Lfunc_end" << i << "-" << name << "\n";
            batch.add(name, text.str());
        }
        ASSERT_NO_THROW(batch.build());
        for (size_t i = first; i < last; ++i) {
            const Case& c = cases[i];
            const Snippet& sn = batch.snippet(i - first);
            // The form of the instruction under test, from the parsed function.
            std::string form;
            for (const Item& it : sn.function.items) {
                if (it.kind == Item::Kind::instruction && it.line == c.line) form = form_of(it.ins);
            }
            if (!sn.lowered) {
                ++refused;
                refused_forms.insert(form);
                refusals[form + " [" + c.v.prefix + "/" + c.v.obs + "]"] = sn.refusal;
                continue;
            }
            accepted.insert(form);
            for (const Row& row : rows()) {
                Msp430State want = start_state(c.in, row, model);
                const Msp430State start = want;
                try {
                    model.run(sn.function, want);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what() << "\n" << sn.msp430;
                    ++failures;
                    continue;
                }
                const X86Result got = batch.run(i - first, start, row.flags);
                ++runs;
                const std::string diff = compare(want, got);
                if (!diff.empty()) {
                    ++failures;
                    if (failures <= 12) {
                        ADD_FAILURE()
                            << form << " [" << c.v.prefix << "/" << c.v.obs << "] row src=" << hex(row.src)
                            << " dst=" << hex(row.dst) << " r6=" << hex(row.r6) << " r7=" << hex(row.r7)
                            << " flags=" << hex(row.flags) << ": " << diff << "\n--- MSP430\n"
                            << sn.msp430 << "--- 8086\n"
                            << sn.x86;
                    }
                }
            }
        }
    }
    // A form counts as taken when some variant of it lowers.
    for (const std::string& f : accepted) refused_forms.erase(f);
    std::cout << wanted << ": " << accepted.size() << " forms taken, " << refused_forms.size()
              << " refused in every variant; " << cases.size() << " instance variants (" << refused
              << " refused), " << runs << " rows run\n";
    for (const std::string& f : refused_forms) std::cout << "  refused: " << f << "\n";
    if (std::getenv("LOWER8086_REFUSALS") != nullptr) {
        for (const auto& [k, why] : refusals) std::cout << "  " << k << ": " << why << "\n";
    }
    EXPECT_EQ(failures, 0);
}

// Every form the tree's programs use (the whole-tree test writes them to
// the file LOWER8086_TREE_FORMS names, one "count<TAB>form" a line) is one
// the table runs.
TEST(FormTable, CoversTheTree) {
    const char* path = std::getenv("LOWER8086_TREE_FORMS");
    if (path == nullptr) GTEST_SKIP() << "LOWER8086_TREE_FORMS not set (the whole-tree test sets it)";
    std::set<std::string> table = {"jmp L", "jeq L", "jne L", "jhs L", "jlo L", "jc L", "jnc L",
                                   "jn L",  "jge L", "jl L",  "ret",   "clrc",  "setc", "br #sym"};
    for (const Mnemonic& m : mnemonics()) {
        for (const Instance& in : instances(m)) table.insert(form_of(parse_instruction(in.text, 1)));
    }
    std::ifstream forms(path);
    ASSERT_TRUE(forms) << path;
    std::string line;
    int checked = 0;
    while (std::getline(forms, line)) {
        const std::string form = line.substr(line.find('\t') + 1);
        EXPECT_TRUE(table.contains(form))
            << "the tree uses " << form << ", which the form table does not run";
        ++checked;
    }
    EXPECT_GT(checked, 0);
    std::cout << checked << " forms of the tree, all in the table's " << table.size() << "\n";
}

std::vector<std::string> mnemonic_names() {
    std::vector<std::string> n;
    for (const Mnemonic& m : mnemonics()) n.push_back(test_name(m));
    return n;
}

INSTANTIATE_TEST_SUITE_P(Forms, FormTable, ::testing::ValuesIn(mnemonic_names()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string s = param.param;
                             for (char& ch : s) {
                                 if (ch == '.' || ch == ' ') ch = '_';
                             }
                             return s;
                         });

}  // namespace
}  // namespace lower8086::test
