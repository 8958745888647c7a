/*
 * Works out, for the instructions of one function, what a translation to 8086 code must know:
 * which flags and register bytes are read later, how deep the stack is, how the 8086 carry relates
 * to the source's, and whether BP can still reach the frame. The functions ahead of analyse
 * describe one instruction at a time and keep no state. analyse links the instructions into a flow
 * graph, runs liveness backward to a fixed point, then depth, carry sense and BP forward. That
 * order matters, because the carry sense depends on the liveness found first. Bad jumps and
 * untrackable stack changes end in a LowerError.
 */
#include "analysis.h"

#include <algorithm>

namespace lower8086 {

namespace {

// Registers of the calling convention: arguments and results r12-r15,
// preserved by a callee r4-r10, clobbered by a call r11-r15.
RegBytes range_bytes(int first, int last) {
    RegBytes m = 0;
    // Both ends count: range_bytes(12, 15) covers r12, r13, r14 and r15, each with its low and
    // high byte.
    for (int r = first; r <= last; ++r) m |= both_bytes(r);
    return m;
}
const RegBytes argument_regs = range_bytes(12, 15);
const RegBytes preserved_regs = range_bytes(4, 10);
const RegBytes clobbered_regs = range_bytes(11, 15);

// Lower registers stay out of the liveness masks; the stack pointer among them is followed by
// stack_change and uses_frame instead.
bool tracked(int r) { return r >= 4 && r <= 15; }

// Bytes an operand reads as a source of the given size (a base register is
// read whole).
RegBytes operand_reads(const Operand& o, bool byte) {
    if (o.mode == Mode::reg) {
        if (!tracked(o.reg)) return 0;
        // A byte operation looks at the low half alone, so the high byte may be dead before it.
        return byte ? low_byte(o.reg) : both_bytes(o.reg);
    }
    if (o.has_base() && tracked(o.reg)) return both_bytes(o.reg);
    return 0;
}

RegBytes base_reads(const Operand& o) { return o.has_base() && tracked(o.reg) ? both_bytes(o.reg) : 0; }

RegBytes post_inc_writes(const Operand& o) {
    return o.mode == Mode::post_inc && tracked(o.reg) ? both_bytes(o.reg) : 0;
}

bool is_sr_read(const Operand& o) { return o.is_reg(sr_reg); }

// Fills items with the positions of the instructions in fn.items and maps a label to the index,
// within items, of the instruction after it. For label, mov, label, ret the labels get 0 and 1. A
// label at the very end gets items.size(), so a caller must compare it with the count before
// indexing.
std::map<std::string, size_t> label_positions(const Function& fn, std::vector<size_t>& items) {
    std::map<std::string, size_t> labels;
    std::vector<std::string> pending;
    for (size_t k = 0; k < fn.items.size(); ++k) {
        const Item& it = fn.items[k];
        if (it.kind == Item::Kind::label) {
            labels[it.text] = items.size();
        } else if (it.kind == Item::Kind::instruction) {
            items.push_back(k);
        }
    }
    return labels;
}

size_t target_of(const Instruction& ins, const std::map<std::string, size_t>& labels) {
    auto it = labels.find(ins.src().expr);
    if (it == labels.end())
        throw LowerError(ins.line, "jump to '" + ins.src().expr + "', not a label of this function");
    return it->second;
}

}  // namespace

// A br to a label of this function is an inner jump. A br through a register or to a name not in
// labels counts as leaving, like ret.
bool leaves_function(const Instruction& ins, const std::map<std::string, size_t>& labels) {
    if (ins.op == Op::ret) return true;
    if (ins.op == Op::br) return !(ins.src().mode == Mode::immediate && labels.contains(ins.src().expr));
    return false;
}

void flag_effects(const Instruction& ins, FlagSet& reads, FlagSet& writes) {
    reads = 0;
    writes = 0;
    for (const Operand& o : ins.operands) {
        // Even sr as a destination counts as a read of all flags, which errs towards keeping them
        // live.
        if (is_sr_read(o)) reads |= all_flags;
    }
    switch (ins.op) {
        case Op::jeq:
        case Op::jne: reads |= flag_z; break;
        case Op::jc:
        case Op::jnc: reads |= flag_c; break;
        case Op::jn: reads |= flag_n; break;
        case Op::jge:
        case Op::jl: reads |= flag_n | flag_v; break;
        case Op::addc:
        case Op::subc:
        case Op::rrc:
            // The old carry goes into the result, so carry is both read and written and stays live
            // before the instruction.
            reads |= flag_c;
            writes = all_flags;
            break;
        case Op::add:
        case Op::sub:
        case Op::cmp:
        case Op::bit:
        case Op::xor_:
        case Op::and_:
        case Op::rra:
        case Op::sxt:
        case Op::call: writes = all_flags; break;
        case Op::clrc:
        case Op::setc: writes = flag_c; break;
        default: break;
    }
}

Sense sense_after(const Instruction& ins, Sense in, FlagSet live_out) {
    // A carry that is not read later needs no sense; unknown also keeps fixable_join from
    // repairing a join for its sake.
    if ((live_out & flag_c) == 0) return Sense::unknown;
    switch (ins.op) {
        case Op::add:
        case Op::addc:
        case Op::rra:
        case Op::rrc:
        case Op::setc: return Sense::same;
        case Op::sub:
        case Op::subc:
        // After a subtraction the source's carry means no borrow and the 8086's means borrow: 5 -
        // 3 leaves 1 in the one and 0 in the other.
        case Op::cmp: return Sense::inverse;
        case Op::and_:
        case Op::bit:
        case Op::xor_:
        // The source's carry is here the opposite of its zero flag, so a later reader must take it
        // from Z.
        case Op::sxt: return Sense::not_z;
        case Op::clrc: return Sense::clear;
        case Op::call: return Sense::unknown;
        default: return in;
    }
}

void register_effects(const Instruction& ins, RegBytes& reads, RegBytes& writes) {
    reads = 0;
    writes = 0;
    const bool b = ins.byte;
    if (is_two_operand(ins.op)) {
        const Operand& s = ins.src();
        const Operand& d = ins.dst();
        reads |= operand_reads(s, b);
        writes |= post_inc_writes(s);
        // A memory destination needs its base register to form the address, though the register is
        // not the thing written.
        reads |= base_reads(d);
        if (d.mode == Mode::reg && tracked(d.reg)) {
            if (ins.op != Op::mov) reads |= b ? low_byte(d.reg) : both_bytes(d.reg);
            // A byte result in a register clears its high byte.
            if (ins.op != Op::cmp && ins.op != Op::bit) writes |= both_bytes(d.reg);
        }
        return;
    }
    switch (ins.op) {
        case Op::rra:
        case Op::rrc:
        case Op::swpb:
        case Op::sxt: {
            const Operand& o = ins.src();
            if (o.mode == Mode::reg) {
                if (tracked(o.reg)) {
                    // sxt builds the high byte from bit 7 (0x80 becomes 0xFF80), so the old high
                    // byte does not matter to it. swpb needs both halves.
                    const bool low_only = ins.op == Op::sxt || b;
                    reads |= low_only ? low_byte(o.reg) : both_bytes(o.reg);
                    writes |= both_bytes(o.reg);
                }
            } else {
                reads |= base_reads(o);
                writes |= post_inc_writes(o);
            }
            break;
        }
        case Op::push:
            reads |= operand_reads(ins.src(), b);
            writes |= post_inc_writes(ins.src());
            break;
        case Op::pop:
            if (ins.dst().mode == Mode::reg && tracked(ins.dst().reg)) writes |= both_bytes(ins.dst().reg);
            reads |= base_reads(ins.dst());
            break;
        case Op::call:
            // Which arguments the callee takes is not known here, so all four argument registers
            // count as read.
            reads |= operand_reads(ins.src(), false) | argument_regs;
            writes |= clobbered_regs;
            break;
        // The caller may read the results and relies on r4 to r10, so these stay live up to the
        // exit.
        case Op::ret: reads |= argument_regs | preserved_regs; break;
        case Op::br: reads |= operand_reads(ins.src(), false) | argument_regs | preserved_regs; break;
        default: break;
    }
}

// True if an operand addresses memory through the stack pointer. The 8086's 16-bit addressing has
// no SP base, so such an operand goes through BP.
bool uses_frame(const Instruction& ins) {
    for (size_t k = 0; k < ins.operands.size(); ++k) {
        const Operand& o = ins.operands[k];
        if (!o.has_base() || o.reg != sp_reg) continue;
        // pop (and mov @r1+, dst) is an x86 pop.
        if (o.mode == Mode::post_inc && k == 0 && (ins.op == Op::pop || ins.op == Op::mov)) continue;
        return true;
    }
    return false;
}

// Gives the change of depth in bytes, positive when the stack grows: push gives 2, for a byte too,
// sub #6 from the stack pointer gives 6, and add #6 gives -6.
int stack_change(const Instruction& ins) {
    switch (ins.op) {
        case Op::push: return 2;
        case Op::pop: return -2;
        default: break;
    }
    if (is_two_operand(ins.op)) {
        const Operand& s = ins.src();
        const Operand& d = ins.dst();
        if (s.mode == Mode::post_inc && s.reg == sp_reg) {
            if (ins.op != Op::mov || ins.byte)
                throw LowerError(ins.line, "'" + ins.text + "': @r1+ outside a pop");
            return -2;
        }
        if (d.is_reg(sp_reg)) {
            if (ins.op == Op::cmp || ins.op == Op::bit) return 0;
            // The depth must be a known number at each instruction, so a change by a register or
            // by a constant without a value is refused.
            if ((ins.op != Op::add && ins.op != Op::sub) || s.mode != Mode::immediate || !s.value ||
                ins.byte) {
                throw LowerError(ins.line, "'" + ins.text + "': only a constant add or sub may change SP");
            }
            if (*s.value % 2 != 0) throw LowerError(ins.line, "'" + ins.text + "': SP would become odd");
            return ins.op == Op::sub ? *s.value : -*s.value;
        }
    }
    return 0;
}

FunctionFacts analyse(const Function& fn) {
    FunctionFacts ff;
    const std::map<std::string, size_t> labels = label_positions(fn, ff.items);
    const size_t n = ff.items.size();
    auto ins_at = [&](size_t i) -> const Instruction& { return fn.items[ff.items[i]].ins; };

    // Control flow between instructions.
    std::vector<std::vector<size_t>> succ(n);
    std::vector<std::vector<size_t>> pred(n);
    for (size_t i = 0; i < n; ++i) {
        const Instruction& ins = ins_at(i);
        auto add = [&](size_t s) {
            // An index equal to n comes from a label at the end or from running off the last
            // instruction; it has no node, so the edge is dropped.
            if (s < n) succ[i].push_back(s);
        };
        if (ins.op == Op::jmp) {
            add(target_of(ins, labels));
        } else if (is_conditional_jump(ins.op)) {
            add(i + 1);
            add(target_of(ins, labels));
        } else if (ins.op == Op::br) {
            if (!leaves_function(ins, labels)) add(labels.at(ins.src().expr));
        } else if (ins.op != Op::ret) {
            add(i + 1);
        }
        for (size_t s : succ[i]) pred[s].push_back(i);
    }
    ff.facts.resize(n);
    for (const auto& [name, pos] : labels) {
        if (pos < n) ff.facts[pos].after_label = true;
    }

    // Backward: flags and register bytes read later.
    std::vector<FlagSet> flags_in(n, 0);
    std::vector<RegBytes> regs_in(n, 0);
    std::vector<FlagSet> f_reads(n), f_writes(n);
    std::vector<RegBytes> r_reads(n), r_writes(n);
    for (size_t i = 0; i < n; ++i) {
        flag_effects(ins_at(i), f_reads[i], f_writes[i]);
        register_effects(ins_at(i), r_reads[i], r_writes[i]);
        ff.facts[i].regs_def = r_writes[i];
    }
    // The live sets only grow and are bounded, so this ends. Going from last to first settles
    // straight-line code in one pass; backward jumps can need more.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = n; i-- > 0;) {
            FlagSet fo = 0;
            RegBytes ro = 0;
            for (size_t s : succ[i]) {
                fo |= flags_in[s];
                ro |= regs_in[s];
            }
            // Live before an instruction is what it reads, plus what is live after it and not
            // overwritten. With add followed by jc, carry is live after the add but not before it.
            const FlagSet fi = f_reads[i] | (fo & ~f_writes[i]);
            const RegBytes ri = r_reads[i] | (ro & ~r_writes[i]);
            ff.facts[i].live_out = fo;
            ff.facts[i].regs_live_out = ro;
            if (fi != flags_in[i] || ri != regs_in[i]) {
                flags_in[i] = fi;
                regs_in[i] = ri;
                changed = true;
            }
        }
    }

    // Forward: stack depth, carry sense and BP. Each state only goes down
    // its lattice (top, one value, unknown), so the iteration ends. A join
    // in forced takes that sense whatever its paths bring (their ends are
    // made to agree, below).
    std::vector<bool> reached(n, false);
    std::vector<int> delta_in(n, 0);
    std::vector<Sense> sense_in(n, Sense::top);
    std::vector<Sense> forced(n, Sense::top);
    // valid means that BP was loaded from SP at depth bp_at; top means that no path has reached
    // the instruction yet.
    enum class Bp : uint8_t { top, valid, invalid };
    std::vector<Bp> bp_in(n, Bp::top);
    std::vector<int> bp_at(n, 0);
    auto meet_sense = [](Sense a, Sense b) {
        if (a == Sense::top) return b;
        if (b == Sense::top || a == b) return a;
        // A cleared carry is 0, which is also right when read as same. Against inverse it would be
        // wrong, so that pair becomes unknown.
        if ((a == Sense::same && b == Sense::clear) || (a == Sense::clear && b == Sense::same))
            return Sense::same;
        return Sense::unknown;
    };
    auto sense_out = [&](size_t i) { return sense_after(ins_at(i), sense_in[i], ff.facts[i].live_out); };
    auto forward = [&] {
        // Everything but forced starts afresh, since a newly forced join can change the senses
        // found after it.
        std::fill(reached.begin(), reached.end(), false);
        std::fill(delta_in.begin(), delta_in.end(), 0);
        std::fill(sense_in.begin(), sense_in.end(), Sense::top);
        std::fill(bp_in.begin(), bp_in.end(), Bp::top);
        std::fill(bp_at.begin(), bp_at.end(), 0);
        if (n > 0) {
            reached[0] = true;
            sense_in[0] = Sense::unknown;
            bp_in[0] = Bp::invalid;
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < n; ++i) {
                if (!reached[i]) continue;
                const Instruction& ins = ins_at(i);
                const int delta_out = delta_in[i] + stack_change(ins);
                // Depth is counted from 0 at entry, so a negative one would mean taking the return
                // address off the stack.
                if (delta_out < 0)
                    throw LowerError(ins.line,
                                     "'" + ins.text + "': the stack would go above its entry depth");
                const Sense s_out = sense_out(i);
                Bp b_out = bp_in[i];
                int b_at = bp_at[i];
                // BP is loaded at the first frame access and then kept. Loaded at depth 4, it
                // still serves at depth 6: SP is then BP - 2, so the slot at SP + 2 is BP + 0.
                if (uses_frame(ins) && b_out != Bp::valid) {
                    b_out = Bp::valid;
                    b_at = delta_in[i];
                }
                // Comes after the frame test, so a call through a stack slot can still use BP,
                // while code after the call must load it again.
                if (ins.op == Op::call) b_out = Bp::invalid;
                for (size_t s : succ[i]) {
                    if (!reached[s]) {
                        reached[s] = true;
                        delta_in[s] = delta_out;
                        changed = true;
                    } else if (delta_in[s] != delta_out) {
                        throw LowerError(
                            ins_at(s).line,
                            "the stack depth differs between the paths that reach '" + ins_at(s).text + "'");
                    }
                    const Sense m = meet_sense(sense_in[s], forced[s] != Sense::top ? forced[s] : s_out);
                    if (m != sense_in[s]) {
                        sense_in[s] = m;
                        changed = true;
                    }
                    Bp mb = bp_in[s];
                    if (mb == Bp::top) {
                        mb = b_out;
                        bp_at[s] = b_at;
                    } else if (mb == Bp::valid && (b_out != Bp::valid || bp_at[s] != b_at)) {
                        mb = Bp::invalid;
                    }
                    if (mb != bp_in[s]) {
                        bp_in[s] = mb;
                        changed = true;
                    }
                }
            }
        }
    };
    // A join whose paths bring the carry in senses that do not meet, each
    // known at a path's end that can take a few flag-neutral instructions
    // (a jmp, or an instruction that falls through to it alone): the carry
    // is brought to one sense there, the inverse one if a path has it (one
    // cmc, or none, on the others) and the same one otherwise.
    auto fixable_join = [&](size_t s) -> Sense {
        // The entry is left out because its path from the caller has no end in this function where
        // the carry could be changed.
        if (!reached[s] || sense_in[s] != Sense::unknown || forced[s] != Sense::top || s == 0)
            return Sense::top;
        bool inverse = false;
        for (size_t p : pred[s]) {
            if (!reached[p]) continue;
            const Instruction& ins = ins_at(p);
            // The second test matters for a conditional jump in last place: its fall-through was
            // dropped, so it shows one successor.
            if (succ[p].size() != 1 || is_conditional_jump(ins.op)) return Sense::top;
            const Sense o = sense_out(p);
            if (o == Sense::unknown || o == Sense::top) return Sense::top;
            inverse = inverse || o == Sense::inverse;
        }
        return inverse ? Sense::inverse : Sense::same;
    };
    for (bool again = true; again;) {
        forward();
        again = false;
        // Forces one join per round and then reruns forward, as settling one may make a later join
        // known or fixable. A forced join is not picked again, so there are at most n such rounds.
        for (size_t s = 0; s < n && !again; ++s) {
            const Sense target = fixable_join(s);
            if (target == Sense::top) continue;
            forced[s] = target;
            again = true;
        }
    }
    for (size_t s = 0; s < n; ++s) {
        if (forced[s] == Sense::top) continue;
        sense_in[s] = forced[s];
        for (size_t p : pred[s]) {
            if (!reached[p]) continue;
            const Sense o = sense_out(p);
            // With paths bringing same and inverse, the join is forced to inverse and the same
            // path alone is marked. A marked instruction has a single successor, so it serves one
            // join and the marks cannot conflict.
            if (o != forced[s] && !(o == Sense::clear && forced[s] == Sense::same))
                ff.facts[p].carry_fix = forced[s];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        InstructionFacts& f = ff.facts[i];
        f.delta_known = reached[i];
        f.delta = delta_in[i];
        // top is left on unreached instructions and is reported as unknown, so users of the facts
        // need not handle it.
        f.sense_in = sense_in[i] == Sense::top ? Sense::unknown : sense_in[i];
        f.bp_valid = bp_in[i] == Bp::valid;
        f.bp_delta = bp_at[i];
        f.set_bp = reached[i] && uses_frame(ins_at(i)) && !f.bp_valid;
        // The instruction that loads BP does so at its own depth, which replaces whatever depth
        // the join left behind.
        if (f.set_bp) f.bp_delta = f.delta;
    }
    return ff;
}

}  // namespace lower8086
