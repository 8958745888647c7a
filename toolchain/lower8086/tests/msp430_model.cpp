#include "msp430_model.h"

#include <cctype>
#include <stdexcept>

namespace lower8086::test {

namespace {

[[noreturn]] void model_error(const Instruction& ins, const std::string& why) {
    throw std::runtime_error("model: '" + ins.text + "': " + why);
}

}  // namespace

uint16_t Msp430Model::evaluate(const std::string& expr) const {
    // Terms joined by + and -.
    int32_t total = 0;
    size_t i = 0;
    int sign = 1;
    while (i < expr.size()) {
        const char ch = expr[i];
        if (std::isspace(static_cast<unsigned char>(ch))) {
            ++i;
        } else if (ch == '+') {
            sign = 1;
            ++i;
        } else if (ch == '-') {
            sign = -sign;
            ++i;
        } else {
            size_t j = i;
            while (j < expr.size() && expr[j] != '+' && expr[j] != '-' &&
                   !std::isspace(static_cast<unsigned char>(expr[j])))
                ++j;
            const std::string term = expr.substr(i, j - i);
            int32_t v;
            if (std::isdigit(static_cast<unsigned char>(term[0]))) {
                v = static_cast<int32_t>(std::stol(term, nullptr, 0));
            } else {
                auto it = symbols_.find(term);
                if (it == symbols_.end()) throw std::runtime_error("model: unknown symbol '" + term + "'");
                v = it->second;
            }
            total += sign * v;
            sign = 1;
            i = j;
        }
    }
    return static_cast<uint16_t>(total);
}

uint16_t Msp430Model::address_of(const Operand& o, const Msp430State& s) const {
    switch (o.mode) {
        case Mode::absolute: return evaluate(o.expr);
        case Mode::indexed: return static_cast<uint16_t>(s.r[o.reg] + evaluate(o.expr));
        case Mode::indirect:
        case Mode::post_inc: return s.r[o.reg];
        default: throw std::runtime_error("model: not a memory operand");
    }
}

void Msp430Model::run(const Function& fn, Msp430State& s) const {
    std::vector<const Instruction*> code;
    std::map<std::string, size_t> labels;
    for (const Item& it : fn.items) {
        if (it.kind == Item::Kind::label) labels[it.text] = code.size();
        if (it.kind == Item::Kind::instruction) code.push_back(&it.ins);
    }
    const uint16_t entry_sp = s.r[sp_reg];
    size_t pc = 0;
    for (int steps = 0; steps < 100000; ++steps) {
        if (pc >= code.size()) throw std::runtime_error("model: ran off the end of " + fn.name);
        const Instruction& ins = *code[pc++];
        const bool b = ins.byte;
        const uint32_t mask = b ? 0xFFU : 0xFFFFU;
        const uint32_t msb = b ? 0x80U : 0x8000U;
        auto jump = [&](const std::string& l) {
            auto it = labels.find(l);
            if (it == labels.end()) model_error(ins, "no label " + l);
            pc = it->second;
        };
        // Operand reads and writes; @rN+ moves rN after its read.
        auto read = [&](const Operand& o) -> uint32_t {
            switch (o.mode) {
                case Mode::reg:
                    if (o.reg == sr_reg) return s.sr() & mask;
                    if (o.reg == cg_reg) return 0;
                    return s.r[o.reg] & mask;
                case Mode::immediate: return evaluate(o.expr) & mask;
                default: {
                    const uint16_t a = address_of(o, s);
                    const uint32_t v = b ? s.mem[a] : s.word(a);
                    if (o.mode == Mode::post_inc)
                        s.r[o.reg] = static_cast<uint16_t>(s.r[o.reg] + (b && o.reg != sp_reg ? 1 : 2));
                    return v;
                }
            }
        };
        auto write = [&](const Operand& o, uint32_t v) {
            if (o.mode == Mode::reg) {
                if (o.reg == sr_reg || o.reg == cg_reg || o.reg == pc_reg)
                    model_error(ins, "write to a special register");
                s.r[o.reg] = static_cast<uint16_t>(v & mask);  // a byte result clears the high byte
                return;
            }
            const uint16_t a = address_of(o, s);
            if (b) {
                s.mem[a] = static_cast<uint8_t>(v);
            } else {
                s.set_word(a, static_cast<uint16_t>(v));
            }
        };
        auto set_nz = [&](uint32_t r) {
            s.n = (r & msb) != 0;
            s.z = (r & mask) == 0;
        };
        // dst + src + carry, with the MSP430's flags (sub is dst + ~src + 1).
        auto adder = [&](uint32_t src, uint32_t dst, uint32_t carry) {
            const uint32_t r = dst + src + carry;
            set_nz(r);
            s.c = r > mask;
            s.v = ((~(dst ^ src)) & (dst ^ r) & msb) != 0;
            return r & mask;
        };
        switch (ins.op) {
            case Op::mov: {
                const uint32_t v = read(ins.src());
                write(ins.dst(), v);
                break;
            }
            case Op::add:
            case Op::addc:
            case Op::sub:
            case Op::subc:
            case Op::cmp: {
                uint32_t src = read(ins.src());
                const uint32_t dst = read(ins.dst());
                uint32_t carry = ins.op == Op::addc || ins.op == Op::subc ? (s.c ? 1 : 0) : 0;
                if (ins.op == Op::sub || ins.op == Op::subc || ins.op == Op::cmp) {
                    src = ~src & mask;
                    if (ins.op != Op::subc) carry = 1;
                }
                const uint32_t r = adder(src, dst, carry);
                if (ins.op != Op::cmp) write(ins.dst(), r);
                break;
            }
            case Op::and_:
            case Op::bit: {
                const uint32_t r = read(ins.src()) & read(ins.dst());
                set_nz(r);
                s.c = !s.z;
                s.v = false;
                if (ins.op == Op::and_) write(ins.dst(), r);
                break;
            }
            case Op::xor_: {
                const uint32_t src = read(ins.src());
                const uint32_t dst = read(ins.dst());
                const uint32_t r = src ^ dst;
                set_nz(r);
                s.c = !s.z;
                s.v = (src & msb) != 0 && (dst & msb) != 0;
                write(ins.dst(), r);
                break;
            }
            case Op::bic: {
                const uint32_t src = read(ins.src());
                write(ins.dst(), read(ins.dst()) & ~src);
                break;
            }
            case Op::bis: {
                const uint32_t src = read(ins.src());
                write(ins.dst(), read(ins.dst()) | src);
                break;
            }
            case Op::rra:
            case Op::rrc: {
                // One operand, read and written in place (@rN+ moves after).
                Operand o = ins.src();
                uint16_t a = 0;
                uint32_t v;
                if (o.mode == Mode::reg) {
                    v = s.r[o.reg] & mask;
                } else {
                    a = address_of(o, s);
                    v = b ? s.mem[a] : s.word(a);
                }
                const uint32_t top = ins.op == Op::rra ? (v & msb) : (s.c ? msb : 0);
                s.c = (v & 1) != 0;
                const uint32_t r = (v >> 1) | top;
                set_nz(r);
                s.v = false;
                if (o.mode == Mode::reg) {
                    s.r[o.reg] = static_cast<uint16_t>(r);
                } else if (b) {
                    s.mem[a] = static_cast<uint8_t>(r);
                } else {
                    s.set_word(a, static_cast<uint16_t>(r));
                }
                if (o.mode == Mode::post_inc) s.r[o.reg] = static_cast<uint16_t>(s.r[o.reg] + (b ? 1 : 2));
                break;
            }
            case Op::swpb: {
                const uint16_t v = s.r[ins.src().reg];
                s.r[ins.src().reg] = static_cast<uint16_t>((v >> 8) | (v << 8));
                break;
            }
            case Op::sxt: {
                const uint16_t v = static_cast<uint16_t>(
                    static_cast<int16_t>(static_cast<int8_t>(s.r[ins.src().reg] & 0xFF)));
                s.r[ins.src().reg] = v;
                s.n = (v & 0x8000) != 0;
                s.z = v == 0;
                s.c = !s.z;
                s.v = false;
                break;
            }
            case Op::push: {
                const uint32_t v = read(ins.src());
                s.r[sp_reg] = static_cast<uint16_t>(s.r[sp_reg] - 2);
                if (b) {
                    s.mem[s.r[sp_reg]] = static_cast<uint8_t>(v);
                } else {
                    s.set_word(s.r[sp_reg], static_cast<uint16_t>(v));
                }
                break;
            }
            case Op::pop: {
                const uint16_t v = s.word(s.r[sp_reg]);
                s.r[sp_reg] = static_cast<uint16_t>(s.r[sp_reg] + 2);
                write(ins.dst(), v);
                break;
            }
            case Op::call: {
                const uint16_t target = static_cast<uint16_t>(read(ins.src()));
                s.r[sp_reg] = static_cast<uint16_t>(s.r[sp_reg] - 2);
                s.set_word(s.r[sp_reg], 0xCA11);  // (a return address of the model's own)
                on_call_(s, target);
                s.r[sp_reg] = static_cast<uint16_t>(s.r[sp_reg] + 2);
                break;
            }
            case Op::ret:
                if (s.r[sp_reg] != entry_sp) model_error(ins, "ret with the stack not as at entry");
                s.r[sp_reg] = static_cast<uint16_t>(s.r[sp_reg] + 2);
                return;
            case Op::br:
                if (ins.src().mode != Mode::immediate) model_error(ins, "indirect branch");
                jump(ins.src().expr);
                break;
            case Op::clrc: s.c = false; break;
            case Op::setc: s.c = true; break;
            case Op::nop: break;
            case Op::jmp: jump(ins.src().expr); break;
            case Op::jeq:
                if (s.z) jump(ins.src().expr);
                break;
            case Op::jne:
                if (!s.z) jump(ins.src().expr);
                break;
            case Op::jc:
                if (s.c) jump(ins.src().expr);
                break;
            case Op::jnc:
                if (!s.c) jump(ins.src().expr);
                break;
            case Op::jn:
                if (s.n) jump(ins.src().expr);
                break;
            case Op::jge:
                if (s.n == s.v) jump(ins.src().expr);
                break;
            case Op::jl:
                if (s.n != s.v) jump(ins.src().expr);
                break;
        }
    }
    throw std::runtime_error("model: step limit in " + fn.name);
}

}  // namespace lower8086::test
