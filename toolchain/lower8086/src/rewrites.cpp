#include "rewrites.h"

#include <tuple>

namespace lower8086 {

std::string slot_name(int reg) { return "__msp_r" + std::to_string(reg); }

std::string place_text(const RegisterMap& map, int reg) {
    if (auto m = map.of(reg)) return std::string("%") + reg_name(*m);
    return slot_name(map.slot_of(reg));
}

int single_reg(const Instruction* i, Op op) {
    return i != nullptr && i->op == op && !i->byte && i->operands.size() == 1 && i->src().mode == Mode::reg
               ? i->src().reg
               : -1;
}

namespace {

// The register of a single word push or pop (op) at item j of fn, or -1.
int saved_reg(const Function& fn, size_t j, Op op) {
    return single_reg(
        j < fn.items.size() && fn.items[j].kind == Item::Kind::instruction ? &fn.items[j].ins : nullptr, op);
}

}  // namespace

// Newer clang saves the callee-saved registers upwards (push rL; ... push
// r10 at the entry; pop r10; ... pop rL; ret at each exit), older clang
// downwards. Nothing but these runs reads the saved words, so where a
// function's entry run and every pop of those registers fit the upward
// pattern, the runs are turned round into the downward order the shared
// saves and restores are built on (plan_shared_saves).
void in_downward_save_order(Function& fn) {
    const std::optional<size_t> entry = entry_of(fn);
    if (!entry) return;
    const size_t k = *entry;
    const int lowest = saved_reg(fn, k, Op::push);
    if (lowest < 4 || lowest > 9) return;
    const size_t n = static_cast<size_t>(11 - lowest);
    for (size_t j = 0; j < n; ++j) {
        if (saved_reg(fn, k + j, Op::push) != lowest + static_cast<int>(j)) return;
    }
    std::vector<size_t> exits;
    for (size_t j = 0; j < fn.items.size(); ++j) {
        const int pushed = saved_reg(fn, j, Op::push);
        if ((j < k || j >= k + n) && pushed >= lowest && pushed <= 10) return;
        const int popped = saved_reg(fn, j, Op::pop);
        if (popped < lowest || popped > 10) continue;
        for (size_t e = 0; e < n; ++e) {
            if (saved_reg(fn, j + e, Op::pop) != 10 - static_cast<int>(e)) return;
        }
        const size_t after = j + n;
        if (after >= fn.items.size() || fn.items[after].kind != Item::Kind::instruction ||
            fn.items[after].ins.op != Op::ret) {
            return;
        }
        exits.push_back(j);
        j = after;
    }
    auto turn = [&](size_t from) {
        for (size_t a = from, b = from + n - 1; a < b; ++a, --b) std::swap(fn.items[a], fn.items[b]);
    };
    turn(k);
    for (const size_t e : exits) turn(e);
}

// ------------------------------------------ shared saves and restores
// clang saves the callee-saved registers it uses at a function's entry,
// r10 first and downwards (push r10; push r9; ... push rL), and restores
// them before each ret in the opposite order (pop rL; ... pop r10;
// ret). The slot registers (r4-r8) make these long: 4 bytes a push or
// pop. So, where it saves bytes over the whole module:
// - an exit becomes jmp __msp_restore_rL, into one chain that pops r4,
//   r5, ... r8, DI, SI and returns (each entry point falls through the
//   rest; the chain starts at the lowest L in use);
// - an entry becomes call __msp_save_rL, a routine that takes its return
//   address into BX (scratch at every entry: the arguments are in AX,
//   DX, CX and the r15 slot), pushes the same words in the same order
//   and jumps back: the stack is as the pushes leave it.
// Neither touches AX, CX, DX or the flags' meaning for the code after
// (a ret leaves no flags read; at an entry none are).

std::pair<int, size_t> save_run(const Function& fn, size_t k, bool entry) {
    auto ins_at = [&](size_t j) -> const Instruction* {
        return j < fn.items.size() && fn.items[j].kind == Item::Kind::instruction ? &fn.items[j].ins
                                                                                  : nullptr;
    };
    if (entry) {
        int next = 10;
        size_t j = k;
        while (single_reg(ins_at(j), Op::push) == next && next >= 4) {
            --next;
            ++j;
        }
        const int lowest = next + 1;
        return lowest <= 8 ? std::pair<int, size_t>{lowest, j - k} : std::pair<int, size_t>{0, 0};
    }
    const int lowest = single_reg(ins_at(k), Op::pop);
    if (lowest < 4 || lowest > 8) return {0, 0};
    size_t j = k;
    for (int r = lowest; r <= 10; ++r, ++j) {
        if (single_reg(ins_at(j), Op::pop) != r) return {0, 0};
    }
    const Instruction* last = ins_at(j);
    if (last == nullptr || last->op != Op::ret) return {0, 0};
    return {lowest, j + 1 - k};
}

std::optional<size_t> entry_of(const Function& fn) {
    for (size_t k = 0; k < fn.items.size(); ++k) {
        if (fn.items[k].kind == Item::Kind::label) return std::nullopt;
        if (fn.items[k].kind == Item::Kind::instruction) return k;
    }
    return std::nullopt;
}

// Which routines pay: an exit of n slots takes 4n + 3 bytes inline and 3
// as a jump, the chain from rL 4(9 - L) + 3; an entry of n slots 4n + 2
// inline and 3 as a call, its routine 4n + 5.
SharedSaves plan_shared_saves(const Module& m, const std::vector<RegisterMap>& maps) {
    SharedSaves saves;
    std::array<int, 16> exits{};
    std::array<int, 16> entries{};
    for (size_t f = 0; f < m.functions.size(); ++f) {
        const Function& fn = m.functions[f];
        // (A function with its registers permuted saves its own.)
        if (f < maps.size() && !maps[f].identity()) continue;
        for (size_t k = 0; k < fn.items.size(); ++k) {
            if (const auto [lowest, n] = save_run(fn, k, false); n > 0)
                exits[static_cast<size_t>(lowest)] += 1;
        }
        if (const auto k = entry_of(fn)) {
            if (const auto [lowest, n] = save_run(fn, *k, true); n > 0)
                entries[static_cast<size_t>(lowest)] += 1;
        }
    }
    int best = 0;
    for (int from = 4; from <= 8; ++from) {
        int gain = -(4 * (9 - from) + 3);
        for (int l = from; l <= 8; ++l) gain += exits[static_cast<size_t>(l)] * 4 * (9 - l);
        if (gain > best) {
            best = gain;
            saves.restore_from = from;
        }
    }
    for (int l = 4; l <= 8; ++l) {
        const int n = 9 - l;
        saves.save_routine[static_cast<size_t>(l)] =
            entries[static_cast<size_t>(l)] * (4 * n - 1) > 4 * n + 5;
    }
    return saves;
}

std::vector<std::string> shared_save_routines(const SharedSaves& saves) {
    std::vector<std::string> lines;
    auto saved = [](int r) { return place_text(RegisterMap{}, r); };
    if (saves.restore_from != 0) {
        lines.emplace_back("\t.section .text.__msp_restore,\"ax\",@progbits");
        for (int r = saves.restore_from; r <= 10; ++r) {
            if (r <= 8) lines.push_back("__msp_restore_r" + std::to_string(r) + ":");
            lines.push_back("\tpopw " + saved(r));
        }
        lines.emplace_back("\tret");
    }
    for (int l = 4; l <= 8; ++l) {
        if (!saves.save_routine[static_cast<size_t>(l)]) continue;
        const std::string name = "__msp_save_r" + std::to_string(l);
        lines.push_back("\t.section .text." + name + ",\"ax\",@progbits");
        lines.push_back(name + ":");
        lines.emplace_back("\tpopw %bx");
        for (int r = 10; r >= l; --r) lines.push_back("\tpushw " + saved(r));
        lines.emplace_back("\tjmp *%bx");
    }
    return lines;
}

namespace {

// A rewritten run of n instructions from item k: their comments, then code.
Step run_step(const Function& fn, size_t k, size_t fact, size_t n, const std::vector<std::string>& code) {
    Step s;
    s.item = k;
    s.fact = fact;
    s.count = n;
    s.rewritten = true;
    for (size_t j = 0; j < n; ++j) s.text.push_back("\t# " + fn.items[k + j].ins.text);
    for (const std::string& l : code) s.text.push_back(l.ends_with(":") ? l : "\t" + l);
    return s;
}

// The entry or exit run at item k as a call or jump to the shared
// routine; nothing where there is none.
std::optional<Step> shared_save_idiom(const Function& fn, size_t k, size_t fact, const RegisterMap& map,
                                      const SharedSaves& saves) {
    // The shared routines save and restore the places in their fixed
    // order: a function whose registers are permuted among them saves
    // and restores its own (both ends alike).
    if (!map.identity()) return std::nullopt;
    std::string code;
    auto [lowest, n] = save_run(fn, k, false);
    if (n > 0 && saves.restore_from != 0 && lowest >= saves.restore_from) {
        code = "jmp __msp_restore_r" + std::to_string(lowest);
    } else if (entry_of(fn) == k) {
        std::tie(lowest, n) = save_run(fn, k, true);
        if (n == 0 || !saves.save_routine[static_cast<size_t>(lowest)]) return std::nullopt;
        code = "call __msp_save_r" + std::to_string(lowest);
    } else {
        return std::nullopt;
    }
    Step s = run_step(fn, k, fact, n, {code});
    s.bx_keep = 0;
    return s;
}

// clang's booleans from the status register, where they come whole:
//   mov r2, X; rra X; and #1, X   X = Z
//   mov #1, X; bic r2, X          X = NOT C
// become a jump over an increment, not the status register's image.
// Nothing where they do not.
std::optional<Step> boolean_idiom(const Function& fn, size_t k, size_t index, const FunctionFacts& facts,
                                  const RegisterMap& map) {
    auto at = [&](size_t j) -> const Instruction* {
        return k + j < fn.items.size() && fn.items[k + j].kind == Item::Kind::instruction
                   ? &fn.items[k + j].ins
                   : nullptr;
    };
    const Instruction* a = at(0);
    const Instruction* b = at(1);
    const Instruction* c = at(2);
    if (a == nullptr || b == nullptr || a->byte || b->byte || a->op != Op::mov ||
        a->dst().mode != Mode::reg || a->dst().reg < 4) {
        return std::nullopt;
    }
    const int x = a->dst().reg;
    const std::string r = place_text(map, x);
    size_t n = 0;
    std::vector<std::string> code;
    if (a->src().is_reg(sr_reg) && b->op == Op::rra && b->src().is_reg(x) && c != nullptr && !c->byte &&
        c->op == Op::and_ && c->src().is_imm(1) && c->dst().is_reg(x)) {
        n = 3;
        code = {"movw $0, " + r, "jne 1f", "incw " + r, "1:"};
        // and sets N = 0, Z, C = NOT Z, V = 0: so does TEST.
        if (facts.facts[index + 2].live_out != 0) {
            code.push_back(map.of(x) ? "testw " + r + ", " + r : "cmpw $0, " + r);
        }
    } else if (a->src().is_imm(1) && b->op == Op::bic && b->src().is_reg(sr_reg) && b->dst().is_reg(x)) {
        const InstructionFacts& fb = facts.facts[index + 1];
        const Sense s = fb.sense_in == Sense::clear ? Sense::same : fb.sense_in;
        // X = 1 when C = 0: skip the increment when C is set.
        const char* skip = s == Sense::same ? "jc 1f" : s == Sense::inverse ? "jnc 1f" : "jne 1f";
        if (s != Sense::same && s != Sense::inverse && s != Sense::not_z) return std::nullopt;
        n = 2;
        code = {"movw $0, " + r, skip, "incw " + r, "1:"};
        // bic leaves the flags: keep them where they are read.
        if (fb.live_out != 0) {
            code.insert(code.begin(), "pushf");
            code.emplace_back("popf");
        }
    } else {
        return std::nullopt;
    }
    Step s = run_step(fn, k, index, n, code);
    s.bx_keep = static_cast<uint16_t>(~(1U << x));
    return s;
}

// Whether the carry clrc at item k leaves is read by nothing: the next
// instruction that reads or writes a flag, with only moves before it
// (no label, no read of the status register), is an rrc that becomes a
// logical shift (its carry in known clear), which sets the carry itself.
// (fact is the index of the facts after item k.)
bool carry_unread_after(const Function& fn, size_t k, size_t fact, const FunctionFacts& facts) {
    for (size_t j = k + 1; j < fn.items.size(); ++j) {
        if (fn.items[j].kind != Item::Kind::instruction) return false;
        const Instruction& i = fn.items[j].ins;
        if (i.op == Op::rrc) return facts.facts[fact].sense_in == Sense::clear;
        if (i.op != Op::mov || i.src().is_reg(sr_reg)) return false;
        ++fact;
    }
    return false;
}

// The step at item k (fact: the facts of the next instruction).
Step step_at(const Function& fn, size_t k, size_t fact, const FunctionFacts& facts, const RegisterMap& map,
             const SharedSaves& saves) {
    Step s;
    s.item = k;
    s.fact = fact;
    if (fn.items[k].kind != Item::Kind::instruction) return s;
    // (Code no path reaches is the emitter's to note; a run starts where it
    // is reached, and none may end a path whose carry is brought to a
    // join's sense.)
    if (facts.facts[fact].delta_known) {
        auto no_fix = [&](const std::optional<Step>& run) {
            if (!run) return false;
            for (size_t j = 0; j < run->count; ++j) {
                if (facts.facts[run->fact + j].carry_fix != Sense::top) return false;
            }
            return true;
        };
        std::optional<Step> run = shared_save_idiom(fn, k, fact, map, saves);
        if (!no_fix(run)) run = boolean_idiom(fn, k, fact, facts, map);
        if (no_fix(run)) return *run;
    }
    s.clear_carry_unread = fn.items[k].ins.op == Op::clrc && carry_unread_after(fn, k, fact + 1, facts);
    return s;
}

}  // namespace

std::vector<Step> plan_steps(const Function& fn, const FunctionFacts& facts, const RegisterMap& map,
                             const SharedSaves& saves) {
    std::vector<Step> steps;
    // (A run covers instructions only: its facts are as many.)
    for (size_t k = 0, fact = 0; k < fn.items.size();) {
        steps.push_back(step_at(fn, k, fact, facts, map, saves));
        const Step& s = steps.back();
        k += s.count;
        if (fn.items[s.item].kind == Item::Kind::instruction) fact += s.count;
    }
    return steps;
}

}  // namespace lower8086
