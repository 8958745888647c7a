/*
 * Runs lowered snippets on an emulated 16-bit x86 and hands back the final registers and memory
 * under their MSP430 numbers. Snippets are added first, each lowered on its own; build then
 * assembles and links them with a small runtime into one image and loads it into one emulator;
 * after that any lowered snippet can be run or measured by its index. All runs share that
 * emulator, so each run rewrites the memory outside the code area and the registers. The code
 * itself is loaded once and not restored between runs.
 */
#include "harness.h"

#include "lowering.h"
#include "parser.h"

#include <unicorn/unicorn.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef LOWER8086_AS
// The build can define each tool's command; the plain name is otherwise found by the shell.
#define LOWER8086_AS "as"
#endif
#ifndef LOWER8086_LD
#define LOWER8086_LD "ld"
#endif
#ifndef LOWER8086_OBJCOPY
#define LOWER8086_OBJCOPY "objcopy"
#endif
#ifndef LOWER8086_NM
#define LOWER8086_NM "nm"
#endif

namespace lower8086::test {

namespace {

// The runtime the lowered code may call, written for the tests: the slots,
// the status register images and a callee. __msp_sr_n/_i/_z give BX = the
// MSP430 status register (C bit 0, Z bit 1, N bit 2, V bit 8) from the
// flags, C being CF (_n), NOT CF (_i) or NOT ZF (_z); flags and every other
// register are kept.
std::string runtime_text() {
    std::ostringstream s;
    s << "\t.code16\n\t.arch i8086,nojumps\n\t.text\n";
    // The callee must stay first in .text: the link puts .text at 1000h, and build throws if
    // __t_callee lies elsewhere.
    s << "\t.globl __t_callee\n__t_callee:\n\tincw __t_calls\n\tret\n";
    // Both variants call __msp_sr_n and then correct bit 0. That changes the flags, hence their
    // own pushf and popf around it.
    s << "__msp_sr_i:\n\tpushf\n\tcall __msp_sr_n\n\txorb $1, %bl\n\tpopf\n\tret\n";
    s << "__msp_sr_z:\n\tpushf\n\tcall __msp_sr_n\n\tandb $0xFE, %bl\n\ttestb $2, %bl\n\tjnz 1f\n"
         "\torb $1, %bl\n1:\tpopf\n\tret\n";
    // Pushes and pops leave the flags alone, so the second pushf still sees the caller's. With CF
    // and ZF set BX becomes 3; with only OF (bit 3 of AH) it becomes 100h.
    s << "__msp_sr_n:\n"
         "\tpushf\n\tpushw %ax\n\tpushf\n\tpopw %ax\n\txorw %bx, %bx\n"
         "\ttestb $0x01, %al\n\tjz 1f\n\torb $1, %bl\n1:\n"
         "\ttestb $0x40, %al\n\tjz 2f\n\torb $2, %bl\n2:\n"
         "\ttestb $0x80, %al\n\tjz 3f\n\torb $4, %bl\n3:\n"
         "\ttestb $0x08, %ah\n\tjz 4f\n\torb $1, %bh\n4:\n"
         "\tpopw %ax\n\tpopf\n\tret\n";
    for (int r = 0; r < 16; ++r) {
        s << "\t.globl __msp_r" << r << "\n\t.set __msp_r" << r << ", " << (slots_base + 2 * r) << "\n";
    }
    for (const auto& [name, value] : test_symbols()) {
        // These already have a definition above; a second one would clash.
        if (name.starts_with("__msp_r") || name == "__t_callee") continue;
        s << "\t.globl " << name << "\n\t.set " << name << ", " << value << "\n";
    }
    return s.str();
}

// Returns the command's output with stderr merged in, so that a failing tool's messages end up in
// the exception.
std::string run_command(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) throw std::runtime_error("cannot run " + command);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (status != 0) throw std::runtime_error(command + " failed:\n" + out.substr(0, 4000));
    return out;
}

}  // namespace

std::map<std::string, uint16_t> test_symbols() {
    std::map<std::string, uint16_t> s;
    for (int r = 0; r < 16; ++r) s["__msp_r" + std::to_string(r)] = static_cast<uint16_t>(slots_base + 2 * r);
    for (int k = 0; k < cell_count; ++k)
        s["__obs_" + std::to_string(k)] = static_cast<uint16_t>(cells_base + 2 * k);
    s["__t_calls"] = calls_cell;
    s["__tdata"] = data_base;
    s["__t_callee"] = callee_address;
    return s;
}

// The model's side of __t_callee: the same count in the same cell, wrapping at 16 bits as incw
// does.
void model_call(Msp430State& s, uint16_t target) {
    if (target != callee_address) throw std::runtime_error("model: call to an unknown address");
    s.set_word(calls_cell, static_cast<uint16_t>(s.word(calls_cell) + 1));
}

struct Batch::Engine {
    uc_engine* uc = nullptr;
    ~Engine() {
        if (uc != nullptr) uc_close(uc);
    }
};

// Defined here because destroying the engine pointer needs Engine to be a complete type.
Batch::Batch() = default;
Batch::~Batch() = default;

// The name must be the label of the snippet's first function, since build and code_size look it up
// among the linked symbols. A LowerError from lowering is kept as the refusal; one from parsing
// goes to the caller.
size_t Batch::add(const std::string& name, const std::string& msp430) {
    Snippet sn;
    sn.name = name;
    sn.msp430 = msp430;
    Module m = parse_module(msp430);
    // (Further functions are lowered with it, as the rest of its module.)
    if (m.functions.empty()) throw std::runtime_error("snippet " + name + ": no function");
    sn.function = m.functions[0];
    try {
        sn.x86 = lower_module(m).text;
        sn.lowered = true;
    } catch (const LowerError& e) {
        sn.refusal = e.what();
    }
    snippets_.push_back(std::move(sn));
    return snippets_.size() - 1;
}

void Batch::build() {
    // mkdtemp writes the final name into this buffer, so it cannot be a string literal.
    char dir_template[] = "/tmp/lower8086-test.XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::string d = dir;
    {
        // The inner scope closes the file, and so flushes it, before the assembler reads it.
        std::ofstream f(d + "/b.s");
        f << runtime_text();
        for (const Snippet& sn : snippets_) {
            if (sn.lowered) f << sn.x86;
        }
        f << "\t.text\n\t.globl __t_end\n__t_end:\n";
    }
    try {
        run_command(std::string(LOWER8086_AS) + " --32 -o " + d + "/b.o " + d + "/b.s");
        run_command(std::string(LOWER8086_LD) +
                    " -m elf_i386 -Ttext=0x1000 -e 0x1000 --no-warn-rwx-segments -o " + d + "/b.elf " + d +
                    "/b.o");
        run_command(std::string(LOWER8086_OBJCOPY) + " -O binary -j .text " + d + "/b.elf " + d + "/b.bin");
        const std::string nm = run_command(std::string(LOWER8086_NM) + " " + d + "/b.elf");
        std::istringstream in(nm);
        std::string addr, type, name;
        while (in >> addr >> type >> name)
            symbols_[name] = static_cast<uint16_t>(std::stoul(addr, nullptr, 16));
        std::ifstream bin(d + "/b.bin", std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(bin), std::istreambuf_iterator<char>());
    } catch (...) {
        if (std::getenv("LOWER8086_KEEP") == nullptr) run_command("rm -rf " + d);
        throw;
    }
    if (std::getenv("LOWER8086_KEEP") == nullptr) run_command("rm -rf " + d);
    // run writes data from code_limit upwards and would overwrite code there.
    if (symbols_.at("__t_end") > code_limit) throw std::runtime_error("batch too large for the code area");
    if (symbols_.at("__t_callee") != callee_address) throw std::runtime_error("__t_callee not at 1000h");
    for (Snippet& sn : snippets_) {
        if (sn.lowered) sn.address = symbols_.at(sn.name);
    }
    engine_ = std::make_unique<Engine>();
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &engine_->uc) != UC_ERR_OK)
        throw std::runtime_error("uc_open failed");
    if (uc_mem_map(engine_->uc, 0, 0x10000, UC_PROT_ALL) != UC_ERR_OK)
        throw std::runtime_error("uc_mem_map failed");
    uc_mem_write(engine_->uc, code_base, image_.data(), image_.size());
}

size_t Batch::code_size(size_t i) const {
    const Snippet& sn = snippets_.at(i);
    return symbols_.at(sn.name + "_end") - sn.address;
}

X86Result Batch::run(size_t i, const Msp430State& s, uint16_t flags_in) {
    const Snippet& sn = snippets_.at(i);
    X86Result out;
    uc_engine* uc = engine_->uc;
    // Data, slots, cells, stack: everything but the code.
    std::array<uint8_t, 0x10000> mem = s.mem;
    for (int r = 4; r < 16; ++r) {
        mem[slots_base + 2 * r] = static_cast<uint8_t>(s.r[r]);
        mem[slots_base + 2 * r + 1] = static_cast<uint8_t>(s.r[r] >> 8);
    }
    // A return address on the stack, as a near call leaves it; the cast wraps the high byte's
    // address at 64K.
    mem[s.r[sp_reg]] = static_cast<uint8_t>(return_trap);
    mem[static_cast<uint16_t>(s.r[sp_reg] + 1)] = static_cast<uint8_t>(return_trap >> 8);
    uc_mem_write(uc, 0, mem.data(), code_base);
    uc_mem_write(uc, code_limit, mem.data() + code_limit, 0x10000 - code_limit);
    const uint8_t hlt = 0xF4;
    uc_mem_write(uc, return_trap, &hlt, 1);
    auto set = [&](int reg, uint16_t v) {
        int x = v;
        uc_reg_write(uc, reg, &x);
    };
    // With zero segments, an offset is the address itself.
    for (int seg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) set(seg, 0);
    set(UC_X86_REG_AX, s.r[12]);
    set(UC_X86_REG_DX, s.r[13]);
    set(UC_X86_REG_CX, s.r[14]);
    set(UC_X86_REG_SI, s.r[10]);
    set(UC_X86_REG_DI, s.r[9]);
    set(UC_X86_REG_BX, 0xB5B5);
    set(UC_X86_REG_BP, 0xB9B9);
    set(UC_X86_REG_SP, s.r[sp_reg]);
    // Bit 1 always reads as one on x86. The mask passes CF, PF, AF, ZF, SF and OF, so 0441h gives
    // 0043h and the direction flag starts clear.
    int eflags = 0x0002 | (flags_in & 0x08D5);
    uc_reg_write(uc, UC_X86_REG_EFLAGS, &eflags);
    // Limits of one second and 100000 instructions end a runaway loop. Reaching one is no error to
    // the emulator, so the IP check below catches it.
    const uc_err e = uc_emu_start(uc, sn.address, return_trap, 1000000, 100000);
    if (e != UC_ERR_OK) out.error = uc_strerror(e);
    int ip = 0;
    uc_reg_read(uc, UC_X86_REG_IP, &ip);
    if (out.error.empty() && ip != return_trap) out.error = "stopped at " + std::to_string(ip);
    out.mem.resize(0x10000);
    uc_mem_read(uc, 0, out.mem.data(), out.mem.size());
    auto get = [&](int reg) {
        int x = 0;
        uc_reg_read(uc, reg, &x);
        return static_cast<uint16_t>(x);
    };
    // Slot values come first; registers held in the CPU then replace theirs, whose slots may be
    // stale.
    for (int r = 4; r < 16; ++r) {
        out.r[r] =
            static_cast<uint16_t>(out.mem[slots_base + 2 * r] | (out.mem[slots_base + 2 * r + 1] << 8));
    }
    out.r[12] = get(UC_X86_REG_AX);
    out.r[13] = get(UC_X86_REG_DX);
    out.r[14] = get(UC_X86_REG_CX);
    out.r[10] = get(UC_X86_REG_SI);
    out.r[9] = get(UC_X86_REG_DI);
    // After a plain ret this is two above the starting SP, the return address being popped.
    out.r[sp_reg] = get(UC_X86_REG_SP);
    uc_reg_read(uc, UC_X86_REG_EFLAGS, &eflags);
    out.direction_flag = (eflags & 0x400) != 0;
    return out;
}

}  // namespace lower8086::test
