// The MSP430 model's own table: results and flags written out by hand from
// the MSP430 family user's guide (SLAU144, chapter 3), so that the form
// table compares the 8086 code with something other than itself.
#include "harness.h"
#include "msp430_model.h"
#include "parser.h"

#include <gtest/gtest.h>

namespace lower8086::test {
namespace {

struct ModelCase {
    const char* text;   // one instruction
    uint16_t r12, r13;  // in
    bool c_in;
    uint16_t want12, want13;  // out
    const char* flags;        // "NZCV" bits out as 0/1, or "keep" (unchanged: all set in)
};

const ModelCase model_cases[] = {
    // add: carry out of bit 15 (7), overflow when two operands of one sign give the other
    {"add r13, r12", 0x7FFF, 0x0001, false, 0x8000, 0x0001, "1001"},
    {"add r13, r12", 0xFFFF, 0x0001, false, 0x0000, 0x0001, "0110"},
    {"add.b r13, r12", 0x12FF, 0x0001, false, 0x0000, 0x0001, "0110"},  // a byte result clears the high byte
    {"add.b r13, r12", 0x007F, 0x0001, false, 0x0080, 0x0001, "1001"},
    {"addc r13, r12", 0x0000, 0xFFFF, true, 0x0000, 0xFFFF, "0110"},
    {"addc r13, r12", 0x0001, 0x0001, false, 0x0002, 0x0001, "0000"},
    // sub and cmp: dst + NOT src + 1; C is NOT borrow
    {"sub r13, r12", 0x0000, 0x0001, false, 0xFFFF, 0x0001, "1000"},
    {"sub r13, r12", 0x0005, 0x0003, false, 0x0002, 0x0003, "0010"},
    {"sub r13, r12", 0x8000, 0x0001, false, 0x7FFF, 0x0001, "0011"},
    {"cmp r13, r12", 0x1234, 0x1234, false, 0x1234, 0x1234, "0110"},
    {"cmp r13, r12", 0x0001, 0x8000, false, 0x0001, 0x8000, "1001"},
    {"cmp.b r13, r12", 0x0080, 0x0080, false, 0x0080, 0x0080, "0110"},
    {"sub.b #1, r12", 0x0080, 0x0000, false, 0x007F, 0x0000, "0011"},
    // subc: dst + NOT src + C
    {"subc r13, r12", 0x0005, 0x0003, false, 0x0001, 0x0003, "0010"},
    {"subc r13, r12", 0x0000, 0x0000, false, 0xFFFF, 0x0000, "1000"},
    {"subc.b r13, r12", 0x0000, 0x0000, true, 0x0000, 0x0000, "0110"},
    // and, bit: C = NOT Z, V = 0
    {"and r13, r12", 0xF0F0, 0x0FF0, false, 0x00F0, 0x0FF0, "0010"},
    {"and r13, r12", 0xF0F0, 0x0F0F, false, 0x0000, 0x0F0F, "0100"},
    {"bit r13, r12", 0x8000, 0x8001, false, 0x8000, 0x8001, "1010"},
    {"and.b #-1, r12", 0x1280, 0x0000, false, 0x0080, 0x0000, "1010"},
    // xor: C = NOT Z, V = both operands negative
    {"xor r13, r12", 0x8000, 0x8001, false, 0x0001, 0x8001, "0011"},
    {"xor r13, r12", 0x1234, 0x1234, false, 0x0000, 0x1234, "0100"},
    {"inv r12", 0x00FF, 0x0000, false, 0xFF00, 0x0000, "1010"},
    {"inv.b r12", 0x12FF, 0x0000, false, 0x0000, 0x0000, "0101"},
    // bic, bis, mov, swpb: the flags stay
    {"bic r13, r12", 0xFFFF, 0x0F0F, false, 0xF0F0, 0x0F0F, "keep"},
    {"bis r13, r12", 0x0101, 0x1010, false, 0x1111, 0x1010, "keep"},
    {"bic.b r13, r12", 0xFFFF, 0x0F0F, false, 0x00F0, 0x0F0F, "keep"},
    {"mov.b r13, r12", 0xFFFF, 0xABCD, false, 0x00CD, 0xABCD, "keep"},
    {"swpb r12", 0x1234, 0x0000, false, 0x3412, 0x0000, "keep"},
    {"clr r12", 0x1234, 0x0000, false, 0x0000, 0x0000, "keep"},
    // rra: the sign stays, bit 0 to C, V = 0; rrc: C into bit 15
    {"rra r12", 0x8001, 0x0000, false, 0xC000, 0x0000, "1010"},
    {"rra.b r12", 0x1281, 0x0000, false, 0x00C0, 0x0000, "1010"},
    {"rrc r12", 0x0001, 0x0000, false, 0x0000, 0x0000, "0110"},
    {"rrc r12", 0x0000, 0x0000, true, 0x8000, 0x0000, "1000"},
    {"rrc.b r12", 0x1200, 0x0000, true, 0x0080, 0x0000, "1000"},
    // sxt: bit 7 into bits 8-15; C = NOT Z, V = 0
    {"sxt r12", 0x1280, 0x0000, false, 0xFF80, 0x0000, "1010"},
    {"sxt r12", 0xFF00, 0x0000, false, 0x0000, 0x0000, "0100"},
    // the emulated ones
    {"tst r12", 0x8000, 0x0000, false, 0x8000, 0x0000, "1010"},
    {"tst r12", 0x0000, 0x0000, false, 0x0000, 0x0000, "0110"},
    {"tst.b r12", 0x0100, 0x0000, false, 0x0100, 0x0000, "0110"},
    {"inc r12", 0xFFFF, 0x0000, false, 0x0000, 0x0000, "0110"},
    {"dec r12", 0x0000, 0x0000, false, 0xFFFF, 0x0000, "1000"},
    {"incd r12", 0x7FFE, 0x0000, false, 0x8000, 0x0000, "1001"},
    {"decd r12", 0x0001, 0x0000, false, 0xFFFF, 0x0000, "1000"},
    {"rla r12", 0x8000, 0x0000, false, 0x0000, 0x0000, "0111"},
    {"rlc r12", 0x4000, 0x0000, true, 0x8001, 0x0000, "1001"},
    {"adc r12", 0xFFFF, 0x0000, true, 0x0000, 0x0000, "0110"},
    {"sbc r12", 0x0000, 0x0000, false, 0xFFFF, 0x0000, "1000"},
    {"sbc r12", 0x0000, 0x0000, true, 0x0000, 0x0000, "0110"},
    // the status register as data: C bit 0, Z bit 1, N bit 2, V bit 8 (all set in)
    {"mov r2, r12", 0x0000, 0x0000, true, 0x0107, 0x0000, "keep"},
    // addressing: @rN+ moves rN by the size
    {"mov @r13+, r12", 0x0000, 0xB000, false, 0x2211, 0xB002, "keep"},
    {"mov.b @r13+, r12", 0x0000, 0xB000, false, 0x0011, 0xB001, "keep"},
    {"add 2(r13), r12", 0x0001, 0xB000, false, 0x4434, 0xB000, "0000"},
    {"mov &__tdata+1, r12", 0x0000, 0x0000, false, 0x3322, 0x0000, "keep"},
    {"mov #__tdata+1, r12", 0x0000, 0x0000, false, 0xB001, 0x0000, "keep"},
};

TEST(Msp430Model, FollowsTheUsersGuide) {
    const Msp430Model model(test_symbols(), model_call);
    for (const ModelCase& mc : model_cases) {
        const std::string text = std::string(".type f,@function\nf:\n\t") + mc.text + "\n\tret\n";
        const Module m = parse_module(text);
        Msp430State s;
        s.r[12] = mc.r12;
        s.r[13] = mc.r13;
        s.r[sp_reg] = entry_sp;
        const bool keep = std::string(mc.flags) == "keep";
        s.n = s.z = s.v = keep;
        s.c = mc.c_in || keep;
        for (int k = 0; k < 8; ++k) s.mem[data_base + k] = static_cast<uint8_t>(0x11 * (k + 1));
        model.run(m.functions.at(0), s);
        EXPECT_EQ(s.r[12], mc.want12) << mc.text;
        EXPECT_EQ(s.r[13], mc.want13) << mc.text;
        const std::string got =
            std::string(s.n ? "1" : "0") + (s.z ? "1" : "0") + (s.c ? "1" : "0") + (s.v ? "1" : "0");
        EXPECT_EQ(got, keep ? "1111" : mc.flags) << mc.text << " (NZCV)";
    }
}

TEST(Msp430Model, ByteStoresLeaveTheNextByte) {
    const Msp430Model model(test_symbols(), model_call);
    const Module m =
        parse_module(".type f,@function\nf:\n\tmov.b r12, &__tdata\n\tpush r12\n\tpop r13\n\tret\n");
    Msp430State s;
    s.r[12] = 0xABCD;
    s.r[sp_reg] = entry_sp;
    s.mem[data_base + 1] = 0x77;
    model.run(m.functions.at(0), s);
    EXPECT_EQ(s.word(data_base), 0x77CD);
    EXPECT_EQ(s.r[13], 0xABCD);
    EXPECT_EQ(s.r[sp_reg], entry_sp + 2);
}

}  // namespace
}  // namespace lower8086::test
