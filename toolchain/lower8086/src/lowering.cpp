#include "lowering.h"

#include "analysis.h"
#include "directives.h"
#include "parser.h"
#include "rewrites.h"
#include "x86.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace lower8086 {

namespace {

// What an operand kind is called in a form.
std::string operand_class(const Operand& o, const RegisterMap& map) {
    auto reg_class = [&map](int r) -> std::string {
        if (r == sp_reg) return "SP";
        if (r == sr_reg) return "SR";
        if (r == pc_reg) return "PC";
        if (r == cg_reg) return "CG";
        if (auto m = map.of(r)) return byte_capable(*m) ? "R8" : "RW";
        return "RM";
    };
    switch (o.mode) {
        case Mode::reg: return reg_class(o.reg);
        case Mode::immediate:
            if (!o.value) return "#sym";
            switch (*o.value) {
                case 0:
                case 1:
                case 2:
                case 4:
                case 8:
                case -1: return "#" + std::to_string(*o.value);
                default: return "#k";
            }
        case Mode::absolute: return "&a";
        case Mode::indexed: return "N(" + reg_class(o.reg) + ")";
        case Mode::indirect: return "@" + reg_class(o.reg);
        case Mode::post_inc: return "@" + reg_class(o.reg) + "+";
        case Mode::label: return "L";
    }
    return "?";
}

// The form of an instruction under a function's register map.
std::string form_in(const Instruction& ins, const RegisterMap& map) {
    std::string s = ins.mnemonic;
    // The operands as written (an emulated mnemonic adds its own).
    const size_t written = static_cast<size_t>(ins.written);
    for (size_t k = ins.operands.size() - written; k < ins.operands.size(); ++k) {
        s += k == ins.operands.size() - written ? " " : ", ";
        s += operand_class(ins.operands[k], map);
    }
    return s;
}

// Numbers as the 8086 operand of the size wants them.
std::string sized_number(int32_t v, bool byte) { return std::to_string(byte ? (v & 0xFF) : (v & 0xFFFF)); }

// An 8086 operand.
struct Loc {
    enum class Kind : uint8_t { reg, imm, mem } kind = Kind::reg;
    R reg = R::ax;
    std::string text;              // imm: the value; mem: the address
    std::optional<int32_t> value;  // imm: as a number
    int slot = -1;                 // mem: the MSP430 register kept there
    std::optional<R> base;         // mem: a temporary holding the base address

    static Loc in(R r) {
        Loc l;
        l.reg = r;
        return l;
    }
    std::string str(bool byte) const {
        switch (kind) {
            case Kind::reg: return std::string("%") + reg_name(reg, byte);
            case Kind::imm: return "$" + (value ? sized_number(*value, byte) : text);
            case Kind::mem: return text;
        }
        return text;
    }
};

const char* size_suffix(bool byte) { return byte ? "b" : "w"; }

class Lowering {
  public:
    explicit Lowering(LowerResult& result) : result_(result) {}

    void module(const Module& m) {
        line("\t.code16");
        line("\t.arch i8086,jumps");
        // The shared saves as they would pay, each function's register map
        // given them, then the saves again without the functions that
        // permute their registers.
        saves_ = plan_shared_saves(m);
        maps_.clear();
        for (const Function& fn : m.functions) maps_.push_back(register_map(fn));
        saves_ = plan_shared_saves(m, maps_);
        for (const Chunk& c : m.chunks) {
            if (c.kind == Chunk::Kind::function) {
                map_ = maps_[c.function];
                function(m.functions[c.function]);
            } else if (c.text.ends_with(":")) {
                if (!directives_.dropping()) line(c.text);
            } else if (auto d = directives_.lower(c.text, c.line)) {
                line("\t" + *d);
            }
        }
        for (const std::string& l : shared_save_routines(saves_)) line(l);
        line("\t.section .note.GNU-stack,\"\",@progbits");
    }

  private:
    LowerResult& result_;
    Directives directives_;

    // The shared saves and restores of the callee-saved registers
    // (rewrites.h).
    SharedSaves saves_;

    // The function being lowered, and where its registers are.
    const Function* fn_ = nullptr;
    RegisterMap map_;
    std::vector<RegisterMap> maps_;  // each function's, in the module's order
    std::optional<R> mapped(int msp_reg) const { return map_.of(msp_reg); }
    int msp_of(R r) const { return map_.msp(r); }
    std::string slot(int msp_reg) const { return slot_name(map_.slot_of(msp_reg)); }
    FunctionFacts facts_;
    uint16_t bx_holds_ = 0;            // MSP430 registers whose value BX holds
    bool skip_ret_ = false;            // the ret after a call made a jump
    bool clear_carry_unread_ = false;  // the clrc being lowered leaves a carry nobody reads

    // The instruction being lowered, and the one after it (if no label
    // comes between).
    const Instruction* ins_ = nullptr;
    const Instruction* next_ = nullptr;
    const InstructionFacts* f_ = nullptr;
    std::vector<std::string> code_;
    uint8_t held_ = 0;  // x86 registers in use by this instruction
    uint8_t busy_ = 0;  // x86 registers its operands name
    uint8_t dead_ = 0;  // x86 registers whose MSP430 register is not read again
    std::vector<R> borrowed_;
    uint16_t bx_after_ = 0;  // MSP430 registers that BX equals after it
    int bx_base_of_ = -1;    // the register whose base BX is in it

    void line(const std::string& s) {
        result_.text += s;
        result_.text += '\n';
    }
    void emit(const std::string& s) { code_.push_back(s); }
    [[noreturn]] void fail(const std::string& why) const {
        throw LowerError(ins_->line, "'" + ins_->text + "': " + why);
    }

    // ---------------------------------------------------------- functions
    void function(const Function& fn) {
        fn_ = &fn;
        facts_ = analyse(fn);
        bx_holds_ = 0;
        skip_ret_ = false;
        for (const Step& s : plan_steps(fn, facts_, map_, saves_)) {
            const Item& it = fn.items[s.item];
            if (it.kind == Item::Kind::label) {
                line(it.text + ":");
                bx_holds_ = 0;
                continue;
            }
            if (it.kind == Item::Kind::directive) {
                if (auto d = directives_.lower(it.text, it.line)) line("\t" + *d);
                continue;
            }
            if (!it.source.empty()) line("\t# " + it.source);
            const Instruction& ins = it.ins;
            const InstructionFacts& f = facts_.facts[s.fact];
            // No path from the entry reaches it (code after a ret or an
            // unconditional jump that no label leads to): nothing to write.
            if (!f.delta_known) {
                line("\t# " + ins.text + " (not reached)");
                continue;
            }
            if (skip_ret_) {
                skip_ret_ = false;
                if (ins.op == Op::ret) {
                    line("\t# " + ins.text + " (made a jump above)");
                    continue;
                }
            }
            // A run the rewrites lowered whole.
            if (s.rewritten) {
                for (size_t j = 0; j < s.count; ++j)
                    result_.forms[form_in(fn.items[s.item + j].ins, map_)] += 1;
                for (const std::string& l : s.text) line(l);
                bx_holds_ &= s.bx_keep;
                continue;
            }
            const size_t k = s.item;
            const Instruction* next =
                k + 1 < fn.items.size() && fn.items[k + 1].kind == Item::Kind::instruction
                    ? &fn.items[k + 1].ins
                    : nullptr;
            clear_carry_unread_ = s.clear_carry_unread;
            instruction(ins, f, next);
        }
        fn_ = nullptr;
    }

    // The function's register map: of the callee-saved registers it saves
    // (pushes it begins with, popped back in the reverse order before each
    // ret, as clang writes them) and r9 or r10 where it never names them,
    // the two it names most go to DI and SI, and r9 and r10, where they give
    // way, to the slots freed.
    RegisterMap register_map(const Function& fn) const {
        std::array<int, 16> names{};
        std::array<bool, 16> pool{};
        std::vector<const Instruction*> code;
        for (const Item& it : fn.items) {
            if (it.kind == Item::Kind::instruction) code.push_back(&it.ins);
        }
        std::vector<int> saves;
        for (const Item& it : fn.items) {
            if (it.kind == Item::Kind::label) break;
            if (it.kind != Item::Kind::instruction) continue;
            const int r = single_reg(&it.ins, Op::push);
            if (r < 4 || r > 10) break;
            saves.push_back(r);
        }
        bool exits = false;
        for (size_t i = 0; i < code.size(); ++i) {
            for (const Operand& o : code[i]->operands) {
                if ((o.mode == Mode::reg || o.has_base()) && o.reg >= 0 && o.reg < 16)
                    ++names[static_cast<size_t>(o.reg)];
            }
            if (code[i]->op != Op::ret) continue;
            exits = true;
            for (size_t k = 0; k < saves.size(); ++k) {
                if (i < k + 1 || single_reg(code[i - 1 - k], Op::pop) != saves[k]) return RegisterMap{};
            }
        }
        if (!exits) return RegisterMap{};

        for (const int r : saves) pool[static_cast<size_t>(r)] = true;
        RegisterMap map;
        for (const int r : {9, 10}) {
            if (names[static_cast<size_t>(r)] == 0) pool[static_cast<size_t>(r)] = true;
        }
        // r9 and r10 keep their places unless both can move.
        if (!pool[9] || !pool[10]) return map;
        std::vector<int> ranked;
        for (int r = 10; r >= 4; --r) {
            if (pool[static_cast<size_t>(r)]) ranked.push_back(r);
        }
        std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) {
            return names[static_cast<size_t>(a)] > names[static_cast<size_t>(b)];
        });
        if (ranked.size() < 2) return map;
        std::array<int, 2> top = {ranked[0], ranked[1]};
        // Each of r9 and r10 among the two keeps its own place.
        if (top[1] == 9 || top[0] == 10) std::swap(top[0], top[1]);
        map.in_di = top[0];
        map.in_si = top[1];
        // r9 and r10, where they gave way, take the slots of the two.
        std::vector<int> freed;
        for (const int r : top) {
            if (r != 9 && r != 10) freed.push_back(r);
        }
        size_t k = 0;
        for (const int r : {9, 10}) {
            if (r != top[0] && r != top[1])
                map.slot[static_cast<size_t>(r)] = static_cast<int8_t>(freed.at(k++));
        }
        // Worth it? About 2 bytes a mention gained for each register moved
        // into DI or SI, and lost for r9 or r10 moved out, against the
        // shared saves and restores the function no longer takes (a slot's
        // push or pop is 4 bytes, the call or jump 3).
        int gain = 0;
        for (const int r : top) {
            if (r != 9 && r != 10) gain += 2 * names[static_cast<size_t>(r)];
        }
        for (const int r : {9, 10}) {
            if (r != top[0] && r != top[1]) gain -= 2 * names[static_cast<size_t>(r)];
        }
        int loss = 0;
        for (size_t j = 0; j < fn.items.size(); ++j) {
            if (fn.items[j].kind != Item::Kind::instruction) continue;
            if (const auto [lowest, n] = save_run(fn, j, false);
                n > 0 && saves_.restore_from != 0 && lowest >= saves_.restore_from) {
                loss += 4 * (9 - lowest);
            }
        }
        if (const auto e = entry_of(fn)) {
            if (const auto [lowest, n] = save_run(fn, *e, true);
                n > 0 && saves_.save_routine[static_cast<size_t>(lowest)])
                loss += 4 * (9 - lowest) - 1;
        }
        return gain > loss ? map : RegisterMap{};
    }

    void instruction(const Instruction& ins, const InstructionFacts& f, const Instruction* next) {
        ins_ = &ins;
        next_ = next;
        f_ = &f;
        code_.clear();
        held_ = 0;
        busy_ = 0;
        borrowed_.clear();
        bx_after_ = 0;
        bx_base_of_ = -1;
        if (!f.delta_known && uses_frame(ins)) fail("addresses the stack where its depth is not known");
        for (const Operand& o : ins.operands) {
            if ((o.mode == Mode::reg || o.has_base()) && o.reg >= 0) {
                if (auto m = mapped(o.reg)) busy_ |= bit(*m);
            }
        }
        dead_ = 0;
        // (A call, ret or br reads registers its operands do not name.)
        const bool implicit_reads = ins.op == Op::call || ins.op == Op::ret || ins.op == Op::br;
        for (R r : {R::ax, R::cx, R::dx, R::si, R::di}) {
            const int m = msp_of(r);
            if (!implicit_reads && (f.regs_live_out & both_bytes(m)) == 0 && (busy_ & bit(r)) == 0)
                dead_ |= bit(r);
        }
        if (f.set_bp) emit("movw %sp, %bp");
        // The end of a path into a join where the carry's senses differ
        // (see analyse): a jump takes the carry's agreed sense before it.
        const bool jumps = ins.op == Op::jmp || ins.op == Op::br;
        if (f.carry_fix != Sense::top && jumps) carry_to(f.sense_in, f.carry_fix);
        const size_t body_start = code_.size();
        bool wrap_flags = false;
        dispatch(next, wrap_flags);
        // Borrowed registers back, last first.
        for (auto it = borrowed_.rbegin(); it != borrowed_.rend(); ++it)
            emit(std::string("popw %") + reg_name(*it));
        if (wrap_flags) {
            code_.insert(code_.begin() + static_cast<std::ptrdiff_t>(body_start), "pushf");
            emit("popf");
        }
        if (f.carry_fix != Sense::top && !jumps)
            carry_to(sense_after(ins, f.sense_in, f.live_out), f.carry_fix);
        // What BX still holds: not the registers this instruction wrote.
        uint16_t defs = 0;
        for (int r = 4; r <= 15; ++r) {
            if (f.regs_def & both_bytes(r)) defs |= static_cast<uint16_t>(1U << r);
        }
        bx_holds_ = static_cast<uint16_t>((bx_holds_ & ~defs) | bx_after_);
        line("\t# " + ins.text);
        for (const std::string& c : code_) line(c.ends_with(":") ? c : "\t" + c);
        result_.forms[form_in(ins, map_)] += 1;
    }

    void dispatch(const Instruction* next, bool& wrap_flags) {
        const bool next_is_ret = next != nullptr && next->op == Op::ret;
        const Instruction& ins = *ins_;
        switch (ins.op) {
            case Op::jmp: emit("jmp " + ins.src().expr); return;
            case Op::jeq: emit("je " + ins.src().expr); return;
            case Op::jne: emit("jne " + ins.src().expr); return;
            case Op::jn: emit("js " + ins.src().expr); return;
            case Op::jge: emit("jge " + ins.src().expr); return;
            case Op::jl: emit("jl " + ins.src().expr); return;
            case Op::jc:
            case Op::jnc: carry_jump(); return;
            case Op::ret: emit("ret"); return;
            case Op::nop: emit("nop"); return;
            case Op::clrc:
                // Before rrc, which becomes a logical shift, the clear carry is not read.
                if (!clear_carry_unread_) emit("clc");
                return;
            case Op::setc: emit("stc"); return;
            case Op::br: branch(); return;
            case Op::call: call(next_is_ret); return;
            case Op::push: push(); return;
            case Op::pop: pop(ins.dst()); return;
            case Op::rra:
            case Op::rrc: shift(); return;
            case Op::swpb: swap_bytes(); return;
            case Op::sxt: extend_sign(); return;
            default: two(wrap_flags); return;
        }
    }

    // ------------------------------------------------------- temporaries
    // A register for this instruction alone: BX, else one whose MSP430
    // register is not read again, else one saved on the stack around it.
    R take(bool need_byte, bool need_base, bool may_borrow = true) {
        auto fits = [&](R r) {
            return (!need_byte || byte_capable(r)) && (!need_base || base_capable(r)) &&
                   (held_ & bit(r)) == 0;
        };
        if (fits(R::bx)) {
            held_ |= bit(R::bx);
            bx_holds_ = 0;
            bx_base_of_ = -1;
            return R::bx;
        }
        for (R r : {R::cx, R::dx, R::ax, R::si, R::di}) {
            if (fits(r) && (dead_ & bit(r)) != 0) {
                held_ |= bit(r);
                bx_holds_ &= static_cast<uint16_t>(~(1U << msp_of(r)));
                return r;
            }
        }
        if (!may_borrow) fail("needs a second scratch register here");
        for (R r : {R::si, R::di, R::cx, R::dx, R::ax}) {
            if (fits(r) && (busy_ & bit(r)) == 0) {
                held_ |= bit(r);
                borrowed_.push_back(r);
                emit(std::string("pushw %") + reg_name(r));
                return r;
            }
        }
        fail("no register is free for this form");
    }
    void release(R r) { held_ &= static_cast<uint8_t>(~bit(r)); }

    // The register or slot of an MSP430 register, as an operand text.
    std::string reg_text(int reg) const { return place_text(map_, reg); }

    // A base register holding the value of MSP430 register reg.
    R base_of(int reg, bool may_borrow) {
        if (auto m = mapped(reg); m && base_capable(*m)) return *m;
        // BX already holds it (and if BX serves this instruction already, as
        // the base of the same register).
        if ((bx_holds_ & (1U << reg)) != 0 && ((held_ & bit(R::bx)) == 0 || bx_base_of_ == reg)) {
            held_ |= bit(R::bx);
            bx_base_of_ = reg;
            return R::bx;
        }
        R t = take(false, true, may_borrow);
        emit("movw " + reg_text(reg) + ", %" + reg_name(t));
        if (t == R::bx) {
            bx_holds_ = static_cast<uint16_t>(1U << reg);
            bx_base_of_ = reg;
        }
        return t;
    }

    // The 8086 operand for an MSP430 one (registers other than SP, SR, PC,
    // CG; immediates; memory, with its base loaded where needed).
    Loc location(const Operand& o, bool byte, bool may_borrow = true) {
        Loc l;
        switch (o.mode) {
            case Mode::reg:
                if (o.reg == pc_reg || o.reg == cg_reg || o.reg == sr_reg || o.reg == sp_reg) {
                    fail("register r" + std::to_string(o.reg) + " in this position");
                }
                if (auto m = mapped(o.reg)) return Loc::in(*m);
                l.kind = Loc::Kind::mem;
                l.text = slot(o.reg);
                l.slot = o.reg;
                return l;
            case Mode::immediate:
                l.kind = Loc::Kind::imm;
                l.text = o.expr;
                l.value = o.value;
                if (byte && !o.value) fail("a symbolic value as a byte");
                return l;
            case Mode::absolute:
                l.kind = Loc::Kind::mem;
                l.text = o.expr.starts_with("(") ? "0+" + o.expr : o.expr;
                return l;
            case Mode::indexed:
            case Mode::indirect:
            case Mode::post_inc: {
                l.kind = Loc::Kind::mem;
                const std::string disp = o.mode == Mode::indexed && o.expr != "0" ? o.expr : "";
                if (o.reg == sp_reg) {
                    if (o.mode == Mode::post_inc) fail("@r1+ outside a pop");
                    if (o.mode == Mode::indexed && !o.value) fail("a symbolic offset from SP");
                    const int offset = (o.mode == Mode::indexed ? *o.value : 0) + f_->bp_delta - f_->delta;
                    // The 8086 wraps a word at offset FFFFh. SP is even, so
                    // an even offset keeps every frame word whole; so does a
                    // word inside the bytes this function pushed (below its
                    // entry SP, itself at most 10000h). An odd word above
                    // them (in the caller's frame) is refused.
                    const int disp_from_sp = o.mode == Mode::indexed ? *o.value : 0;
                    if (!byte && offset % 2 != 0 && (disp_from_sp < 0 || disp_from_sp + 2 > f_->delta)) {
                        fail("a word at an odd offset from SP above the frame of " + fn_->name +
                             " (it could wrap at offset FFFFh)");
                    }
                    l.text = std::to_string(offset) + "(%bp)";
                    return l;
                }
                if (o.reg == pc_reg || o.reg == cg_reg || o.reg == sr_reg) {
                    fail("r" + std::to_string(o.reg) + " as a base");
                }
                const R b = base_of(o.reg, may_borrow);
                if (!(mapped(o.reg) && *mapped(o.reg) == b)) l.base = b;
                l.text = disp + "(%" + reg_name(b) + ")";
                return l;
            }
            case Mode::label: fail("a label as an operand");
        }
        fail("operand");
    }

    // After an instruction with an @rN+ operand: rN moves on by the size,
    // without touching the flags where they are read later.
    void post_increment(const Operand& o, bool byte, const Loc& l) {
        const int step = byte ? 1 : 2;
        const auto m = mapped(o.reg);
        if (f_->live_out == 0) {
            if (m) {
                for (int k = 0; k < step; ++k) emit(std::string("incw %") + reg_name(*m));
            } else if (step == 1) {
                emit("incw " + slot(o.reg));
            } else {
                emit("addw $2, " + slot(o.reg));
            }
            return;
        }
        if (m && base_capable(*m)) {
            emit("leaw " + std::to_string(step) + "(%" + reg_name(*m) + "), %" + reg_name(*m));
            return;
        }
        if (!l.base) fail("post-increment without its base (lowering error)");
        const R t = *l.base;
        if (m) {
            emit("leaw " + std::to_string(step) + "(%" + reg_name(t) + "), %" + reg_name(*m));
            return;
        }
        emit("leaw " + std::to_string(step) + "(%" + reg_name(t) + "), %" + reg_name(t));
        emit("movw %" + std::string(reg_name(t)) + ", " + slot(o.reg));
        if (t == R::bx) {
            bx_holds_ = static_cast<uint16_t>(1U << o.reg);
            bx_after_ |= static_cast<uint16_t>(1U << o.reg);
        }
    }

    // ----------------------------------------------------------- carries
    Sense carry_sense() const { return f_->sense_in == Sense::clear ? Sense::same : f_->sense_in; }

    // Makes x86 CF hold the MSP430 carry in the wanted sense.
    void carry_in(Sense want) { carry_to(carry_sense(), want); }

    // Brings CF from sense s to the wanted one (same or inverse) with
    // instructions that change no other flag.
    void carry_to(Sense s, Sense want) {
        if (s == Sense::clear) s = Sense::same;
        if (s == want) return;
        if (s == Sense::same || s == Sense::inverse) {
            emit("cmc");
            return;
        }
        if (s == Sense::not_z) {
            // CF is 0 here and C = NOT Z. (A numeric label: unique in any
            // file the output is joined into.)
            emit(want == Sense::same ? "je 1f" : "jne 1f");
            emit("stc");
            emit("1:");
            return;
        }
        fail("reads the carry where its meaning is not known");
    }

    void carry_jump() {
        const bool if_set = ins_->op == Op::jc;
        const std::string& target = ins_->src().expr;
        switch (carry_sense()) {
            case Sense::same: emit((if_set ? "jc " : "jnc ") + target); return;
            case Sense::inverse: emit((if_set ? "jnc " : "jc ") + target); return;
            case Sense::not_z: emit((if_set ? "jne " : "je ") + target); return;
            default: fail("jumps on the carry where its meaning is not known");
        }
    }

    // BX = the MSP430 status register image (the runtime builds it from the
    // x86 flags, as the carry's sense says; flags and the other registers
    // are kept).
    void status_image() {
        switch (carry_sense()) {
            case Sense::same: emit("call __msp_sr_n"); break;
            case Sense::inverse: emit("call __msp_sr_i"); break;
            case Sense::not_z: emit("call __msp_sr_z"); break;
            default: fail("reads the status register where the carry's meaning is not known");
        }
        held_ |= bit(R::bx);
        bx_holds_ = 0;
        bx_base_of_ = -1;
    }

    // ------------------------------------------------- control transfers
    void branch() {
        const Operand& o = ins_->src();
        if (o.mode == Mode::immediate) {
            emit("jmp " + o.expr);
            return;
        }
        fail("an indirect branch (a jump table? build with -fno-jump-tables)");
    }

    void call(bool next_is_ret) {
        const Operand& o = ins_->src();
        // clang's MSP430 back end makes no tail calls: call f; ret is jmp f.
        const std::string what = next_is_ret ? "jmp" : "call";
        if (next_is_ret) skip_ret_ = true;
        if (o.mode == Mode::immediate) {
            emit(what + " " + o.expr);
        } else if (o.mode == Mode::post_inc) {
            fail("a call through @rN+");
        } else if (o.mode == Mode::reg && o.reg == sr_reg) {
            fail("a call through the status register");
        } else {
            const Loc l = location(o, false, false);
            emit(what + " *" + l.str(false));
        }
        bx_holds_ = 0;
        held_ = 0;
    }

    void push() {
        const Instruction& ins = *ins_;
        const Operand& o = ins.src();
        if (ins.byte) fail("push.b (a byte on the stack) is not supported");
        if (o.is_reg(sp_reg)) fail("push of SP (the 8086 pushes the decremented SP)");
        if (o.is_reg(sr_reg)) {
            status_image();
            emit("pushw %bx");
            return;
        }
        Loc l = location(o, false, false);
        if (l.kind == Loc::Kind::imm) {
            // No push of an immediate before the 80186.
            const R t = take(false, false, false);
            emit("movw " + l.str(false) + ", %" + reg_name(t));
            emit(std::string("pushw %") + reg_name(t));
            return;
        }
        emit("pushw " + l.str(false));
        if (o.mode == Mode::post_inc) post_increment(o, false, l);
    }

    void pop(const Operand& d) {
        if (ins_->byte) fail("pop.b is not supported");
        if (d.mode == Mode::reg &&
            (d.reg == sp_reg || d.reg == sr_reg || d.reg == pc_reg || d.reg == cg_reg)) {
            fail("pop into r" + std::to_string(d.reg));
        }
        if (d.has_base() && d.reg == sp_reg) fail("pop into the stack");
        const Loc l = location(d, false, false);
        emit("popw " + l.str(false));
    }

    // --------------------------------------------------- one-operand forms
    // A byte-sized register operand that SI or DI holds: through BX.
    void shift() {
        const Instruction& ins = *ins_;
        const bool b = ins.byte;
        const FlagSet live = f_->live_out;
        std::string x86 = "sar";
        if (ins.op == Op::rrc) {
            if (f_->sense_in == Sense::clear) {
                // clrc; rrc is a logical shift, which sets N and Z as well.
                x86 = "shr";
                if (live & flag_v) fail("V is read after a logical shift");
            } else {
                if (live & (flag_n | flag_z | flag_v)) fail("N, Z or V is read after rrc");
                x86 = "rcr";
            }
        }
        const Operand& o = ins.src();
        if (o.is_reg(sp_reg) || o.is_reg(sr_reg)) fail("shift of SP or SR");
        Loc l = location(o, b);
        if (x86 == "rcr") carry_in(Sense::same);
        // The shift count is always 1: no count above 15 reaches the 8086.
        if (l.kind == Loc::Kind::reg && b && !byte_capable(l.reg)) {
            const R t = take(true, false);
            emit(std::string("movw %") + reg_name(l.reg) + ", %" + reg_name(t));
            emit(x86 + "b $1, %" + reg_name(t, true));
            clear_high(o, Loc::in(t));
            emit(std::string("movw %") + reg_name(t) + ", %" + reg_name(l.reg));
            return;
        }
        emit(x86 + size_suffix(b) + " $1, " + l.str(b));
        if (b && o.mode == Mode::reg) clear_high(o, l);
        if (o.mode == Mode::post_inc) post_increment(o, b, l);
    }

    void swap_bytes() {
        const Operand& o = ins_->src();
        if (o.mode != Mode::reg || o.reg < 4) fail("swpb of memory or of a special register");
        const auto m = mapped(o.reg);
        if (m && byte_capable(*m)) {
            emit(std::string("xchgb %") + reg_name(*m, true) + ", %" + high_name(*m));
        } else if (m) {
            emit(std::string("xchgw %ax, %") + reg_name(*m));
            emit("xchgb %al, %ah");
            emit(std::string("xchgw %ax, %") + reg_name(*m));
        } else {
            take(true, false, false);
            emit("movw " + slot(o.reg) + ", %bx");
            emit("xchgb %bl, %bh");
            emit("movw %bx, " + slot(o.reg));
            bx_after_ |= static_cast<uint16_t>(1U << o.reg);
        }
    }

    void extend_sign() {
        const Operand& o = ins_->src();
        if (o.mode != Mode::reg || o.reg < 4) fail("sxt of memory or of a special register");
        const auto m = mapped(o.reg);
        const std::string r = reg_text(o.reg);
        if (m == R::ax) {
            emit("cbw");
        } else {
            emit("xchgw %ax, " + r);
            emit("cbw");
            emit("xchgw %ax, " + r);
        }
        // MSP430 sxt sets N and Z, C = NOT Z, V = 0: so does TEST.
        if (f_->live_out != 0) {
            if (m) {
                emit("testw " + r + ", " + r);
            } else {
                emit("cmpw $0, " + r);
            }
        }
    }

    // A byte result in register o.reg: its high byte is 0, where read later.
    void clear_high(const Operand& o, const Loc& l) {
        if ((f_->regs_live_out & high_byte(o.reg)) == 0) return;
        if (l.kind == Loc::Kind::reg) {
            emit(std::string("movb $0, %") + high_name(l.reg));
        } else {
            emit("movb $0, " + l.text + "+1");
        }
    }

    // ----------------------------------------------------- two operands
    // A memory operand whose base must be copied into a temporary.
    bool needs_temp_base(const Operand& o) const {
        if (!o.has_base() || o.reg == sp_reg) return false;
        const auto m = mapped(o.reg);
        return !(m && base_capable(*m));
    }

    void two(bool& wrap_flags) {
        const Instruction& ins = *ins_;
        const Op op = ins.op;
        const bool b = ins.byte;
        const Operand& s = ins.src();
        const Operand& d = ins.dst();
        const FlagSet live = f_->live_out;
        if (d.mode == Mode::reg && (d.reg == pc_reg || d.reg == sr_reg || d.reg == cg_reg)) {
            fail("writes r" + std::to_string(d.reg));
        }
        if (s.mode == Mode::reg && (s.reg == pc_reg || s.reg == cg_reg))
            fail("reads r" + std::to_string(s.reg));
        if (s.mode == Mode::post_inc && s.reg == sp_reg) {
            pop(d);
            return;
        }
        if (d.is_reg(sp_reg)) {
            stack_adjust();
            return;
        }
        if (s.is_reg(sp_reg)) {
            stack_value();
            return;
        }
        if (s.mode == Mode::post_inc && (d.mode == Mode::reg || d.has_base()) && d.reg == s.reg) {
            fail("the post-incremented register is also the destination");
        }
        if (op == Op::xor_ && (live & flag_v)) fail("V is read after xor (the 8086's XOR clears OF)");
        if (peephole()) return;

        const bool writes = op != Op::cmp && op != Op::bit;
        const bool word_mov = op == Op::mov && !b;
        // A word between two fixed addresses (slots, globals) through AX
        // where r12 is not read again: MOV AX has the short forms. (Into a
        // slot that the next instruction takes as a base, BX, which then
        // holds it, is shorter.)
        auto fixed_address = [this](const Operand& o) {
            return o.mode == Mode::absolute || (o.mode == Mode::reg && o.reg >= 4 && !mapped(o.reg));
        };
        auto next_base = [&] {
            if (next_ == nullptr || d.mode != Mode::reg) return false;
            return std::any_of(next_->operands.begin(), next_->operands.end(),
                               [&](const Operand& o) { return o.has_base() && o.reg == d.reg; });
        };
        if (word_mov && fixed_address(s) && fixed_address(d) && !next_base() && (dead_ & bit(R::ax)) != 0 &&
            (busy_ & bit(R::ax)) == 0) {
            emit("movw " + location(s, false).str(false) + ", %ax");
            emit("movw %ax, " + location(d, false).str(false));
            return;
        }
        if (word_mov && s.is_memory() && needs_temp_base(d)) {
            // Memory to memory: through the stack, so that each side may use BX.
            Loc sl = location(s, false);
            emit("pushw " + sl.str(false));
            if (s.mode == Mode::post_inc) post_increment(s, false, sl);
            if (sl.base) release(*sl.base);
            const Loc dl = location(d, false);
            emit("popw " + dl.str(false));
            return;
        }

        Loc sl;
        Loc dl;
        std::optional<Loc> source_loaded;  // the source, where it went through a register
        // The source from memory into a register (its base temporary may
        // take it, unless @rN+ still needs the base after).
        auto load_source = [&] {
            R t;
            if (sl.base && s.mode != Mode::post_inc &&
                (dl.kind != Loc::Kind::mem || !dl.base || *dl.base != *sl.base) &&
                (!b || byte_capable(*sl.base))) {
                t = *sl.base;
                if (t == R::bx) {
                    bx_holds_ = 0;
                    bx_base_of_ = -1;
                }
            } else {
                t = take(b, false);
            }
            emit(std::string("mov") + size_suffix(b) + " " + sl.str(b) + ", %" + reg_name(t, b));
            if (t == R::bx && !b && sl.slot >= 0) bx_holds_ = static_cast<uint16_t>(1U << sl.slot);
            source_loaded = sl;
            sl = Loc::in(t);
        };
        auto in_memory = [this](const Operand& o) {
            return o.is_memory() || (o.mode == Mode::reg && o.reg >= 4 && !mapped(o.reg));
        };
        if (s.is_reg(sr_reg)) {
            status_image();
            sl = Loc::in(R::bx);
            dl = location(d, b);
        } else if (in_memory(s) && in_memory(d)) {
            // Memory to memory: the source first, so that it may take BX
            // with its base, and the destination's base comes after.
            sl = location(s, b);
            dl.kind = Loc::Kind::reg;  // (not resolved yet)
            load_source();
            dl = location(d, b);
        } else {
            dl = location(d, b);
            sl = location(s, b);
        }
        std::optional<R> write_back;
        // Byte halves: SI and DI have none.
        if (b && sl.kind == Loc::Kind::reg && !byte_capable(sl.reg)) {
            const R t = take(true, false);
            emit(std::string("movw %") + reg_name(sl.reg) + ", %" + reg_name(t));
            sl = Loc::in(t);
        }
        if (b && dl.kind == Loc::Kind::reg && !byte_capable(dl.reg)) {
            const R t = take(true, false);
            if (op != Op::mov) {
                emit(std::string("movw %") + reg_name(dl.reg) + ", %" + reg_name(t));
            }
            if (writes) write_back = dl.reg;
            dl = Loc::in(t);
        }
        if (op == Op::bic) {
            if (sl.kind == Loc::Kind::imm) {
                if (!sl.value) fail("bic of a symbolic value");
                sl.value = ~*sl.value;
            } else {
                R t;
                if (sl.kind == Loc::Kind::reg && (held_ & bit(sl.reg)) != 0) {
                    t = sl.reg;  // already a temporary
                } else {
                    t = take(b, false);
                    emit(std::string("mov") + size_suffix(b) + " " + sl.str(b) + ", %" + reg_name(t, b));
                    if (sl.kind == Loc::Kind::mem) source_loaded = sl;
                }
                emit(std::string("not") + size_suffix(b) + " %" + reg_name(t, b));
                sl = Loc::in(t);
            }
        }
        if (sl.kind == Loc::Kind::mem && dl.kind == Loc::Kind::mem) load_source();
        if (op == Op::addc) carry_in(Sense::same);
        if (op == Op::subc) carry_in(Sense::inverse);
        static const char* const names[] = {"mov",  "add", "adc", "sub", "sbb", "cmp",
                                            "test", "and", "or",  "xor", "and"};
        emit(std::string(names[static_cast<int>(op)]) + size_suffix(b) + " " + sl.str(b) + ", " + dl.str(b));
        if (b && writes && d.mode == Mode::reg) clear_high(d, dl);
        if (write_back) emit(std::string("movw %") + reg_name(dl.reg) + ", %" + reg_name(*write_back));
        if (s.mode == Mode::post_inc) post_increment(s, b, source_loaded ? *source_loaded : sl);
        // BX copied into a slot holds that register after.
        if (op == Op::mov && !b && sl.kind == Loc::Kind::reg && sl.reg == R::bx && dl.slot >= 0) {
            bx_after_ |= static_cast<uint16_t>(1U << dl.slot);
        }
        // bic and bis leave the MSP430 flags alone; AND and OR do not.
        if ((op == Op::bic || op == Op::bis) && live != 0) wrap_flags = true;
    }

    // Shorter forms where they mean the same, given what is read later.
    bool peephole() {
        const Instruction& ins = *ins_;
        const Op op = ins.op;
        const bool b = ins.byte;
        const Operand& s = ins.src();
        const Operand& d = ins.dst();
        const FlagSet live = f_->live_out;
        // Set in two steps: GCC's -O2 takes the one-line ternary for a read of
        // an unset optional (-Wmaybe-uninitialized).
        std::optional<R> dm;
        if (d.mode == Mode::reg) dm = mapped(d.reg);
        const bool d_slot = d.mode == Mode::reg && !dm;
        const bool high_live = d.mode == Mode::reg && (f_->regs_live_out & high_byte(d.reg)) != 0;
        // mov #0, r: XOR where the flags are not read.
        if (op == Op::mov && s.is_imm(0) && dm && live == 0) {
            emit(std::string("xorw %") + reg_name(*dm) + ", %" + reg_name(*dm));
            return true;
        }
        // mov.b #k to a register: the whole word (or the byte alone where the
        // high byte is not read).
        if (op == Op::mov && b && s.mode == Mode::immediate && s.value && d.mode == Mode::reg) {
            const std::string target = dm ? std::string("%") + reg_name(*dm) : slot(d.reg);
            if (high_live || (dm && !byte_capable(*dm))) {
                emit("movw $" + sized_number(*s.value, true) + ", " + target);
            } else {
                emit("movb $" + sized_number(*s.value, true) + ", " +
                     (dm ? std::string("%") + reg_name(*dm, true) : slot(d.reg)));
            }
            return true;
        }
        // mov.b r, r: the high byte cleared (nothing where it is not read).
        if (op == Op::mov && b && s.mode == Mode::reg && d.mode == Mode::reg && s.reg == d.reg &&
            s.reg >= 4 && !(dm && !byte_capable(*dm))) {
            if (!high_live) return true;
            if (dm && byte_capable(*dm)) {
                emit(std::string("movb $0, %") + high_name(*dm));
            } else if (d_slot) {
                emit("movb $0, " + slot(d.reg) + "+1");
            } else {
                return false;
            }
            return true;
        }
        // mov.b between registers where SI or DI (no byte halves) is one
        // side: the whole word, then the high byte cleared where it is read
        // (AND keeps its flags behind PUSHF where they are read). From AX,
        // CX or DX into SI or DI with the high byte read, the way through BL
        // below is as short.
        if (op == Op::mov && b && s.mode == Mode::reg && s.reg >= 4 && dm && mapped(s.reg) &&
            (!byte_capable(*dm) || !byte_capable(*mapped(s.reg))) &&
            !(high_live && !byte_capable(*dm) && byte_capable(*mapped(s.reg)))) {
            const R from = *mapped(s.reg);
            if (from != *dm) emit(std::string("movw %") + reg_name(from) + ", %" + reg_name(*dm));
            if (high_live && byte_capable(*dm)) {
                emit(std::string("movb $0, %") + high_name(*dm));
            } else if (high_live) {
                if (live != 0) emit("pushf");
                emit(std::string("andw $255, %") + reg_name(*dm));
                if (live != 0) emit("popf");
            }
            return true;
        }
        // and.b #k, r: a word AND with k's byte, which clears the high byte
        // as the MSP430 does; N (bit 15 here, bit 7 there) agrees where bit
        // 7 of k is clear, or is not read. (Where the high byte is not read,
        // a byte AND is as short or shorter.)
        if (op == Op::and_ && b && s.mode == Mode::immediate && s.value && dm &&
            (high_live || !byte_capable(*dm)) && ((*s.value & 0x80) == 0 || (live & flag_n) == 0)) {
            emit("andw $" + std::to_string(*s.value & 0xFF) + ", %" + reg_name(*dm));
            return true;
        }
        // add/sub of 1 or 2: INC and DEC where the carry is not read (INC
        // keeps CF), twice only where V is not read either.
        if ((op == Op::add || op == Op::sub) && !b && s.mode == Mode::immediate && s.value &&
            (live & flag_c) == 0 && !d.is_reg(sp_reg)) {
            int k = op == Op::add ? *s.value : -*s.value;
            if (k >= 0xFFFE) k -= 0x10000;
            const int n = k < 0 ? -k : k;
            const bool twice_ok = (live & flag_v) == 0 && d.mode == Mode::reg && dm;
            if (n == 1 || (n == 2 && twice_ok)) {
                if (d.mode == Mode::reg && d.reg < 4) return false;
                const Loc l = location(d, false);
                for (int i = 0; i < n; ++i) emit(std::string(k > 0 ? "inc" : "dec") + "w " + l.str(false));
                return true;
            }
        }
        // tst r: TEST r, r (C = 1 and V = 0 as after cmp #0).
        if (op == Op::cmp && s.is_imm(0) && dm) {
            if (!b) {
                emit(std::string("testw %") + reg_name(*dm) + ", %" + reg_name(*dm));
                return true;
            }
            if (byte_capable(*dm)) {
                emit(std::string("testb %") + reg_name(*dm, true) + ", %" + reg_name(*dm, true));
                return true;
            }
        }
        // and #0FFh, r: the high byte cleared, where the flags are not read.
        if (op == Op::and_ && !b && s.is_imm(0xFF) && dm && byte_capable(*dm) && live == 0) {
            emit(std::string("movb $0, %") + high_name(*dm));
            return true;
        }
        // inv: NOT where the flags are not read.
        if (op == Op::xor_ && s.is_imm(-1) && live == 0 && d.mode == Mode::reg && d.reg >= 4 &&
            (!b || !dm || byte_capable(*dm))) {
            const Loc l = location(d, b);
            emit(std::string("not") + size_suffix(b) + " " + l.str(b));
            if (b) clear_high(d, l);
            return true;
        }
        return false;
    }

    // add/sub #k, r1: the frame made or dropped.
    void stack_adjust() {
        const Instruction& ins = *ins_;
        const Operand& s = ins.src();
        if (ins.op == Op::cmp || ins.op == Op::bit) fail("compares SP");
        const int k = ins.op == Op::sub ? *s.value : -*s.value;  // bytes added to the stack
        if (f_->live_out == 0 && (k == 2 || k == -2 || k == -4)) {
            // A push or pop of BX is shorter, and the flags are not read.
            for (int i = 0; i < (k < 0 ? -k : k) / 2; ++i) emit(k > 0 ? "pushw %bx" : "popw %bx");
            if (k < 0) bx_holds_ = 0;
            return;
        }
        emit(std::string(ins.op == Op::sub ? "subw $" : "addw $") + std::to_string(*s.value) + ", %sp");
    }

    // mov r1, dst: the stack pointer's value.
    void stack_value() {
        if (ins_->op != Op::mov || ins_->byte) fail("SP as a source of anything but a word mov");
        const Loc l = location(ins_->dst(), false, false);
        emit("movw %sp, " + l.str(false));
    }
};

}  // namespace

std::string form_of(const Instruction& ins) { return form_in(ins, RegisterMap{}); }

LowerResult lower_module(const Module& module) {
    LowerResult r;
    Module m = module;
    for (Function& fn : m.functions) in_downward_save_order(fn);
    Lowering(r).module(m);
    return r;
}

LowerResult lower_text(std::string_view text) { return lower_module(parse_module(text)); }

}  // namespace lower8086
