// Sequences as clang writes them (32-bit arithmetic, frames, calls, the
// status register read as a boolean, loops over bytes), run under Unicorn
// against the MSP430 model; and what the shorter forms must look like.
#include "harness.h"
#include "lowering.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

namespace lower8086::test {
namespace {

struct SequenceCase {
    const char* name;
    const char* body;            // the function's instructions and labels, ret included
    const char* also = nullptr;  // another function's body in the same module (not run)
};

const SequenceCase sequences[] = {
    // 32-bit add, subtract and compare: the carry between the halves.
    {"add32", "\tadd\tr14, r12\n\taddc\tr15, r13\n\tret\n"},
    {"sub32", "\tsub\tr14, r12\n\tsubc\tr15, r13\n\tret\n"},
    {"cmp32", "\tcmp\tr14, r12\n\tsubc\tr15, r13\n\tjl\t.L1\n\tmov\t#1, &__obs_0\n.L1:\n\tret\n"},
    {"cmp32u", "\tcmp\tr14, r12\n\tsubc\tr15, r13\n\tjlo\t.L1\n\tmov\t#1, &__obs_0\n.L1:\n\tret\n"},
    // Logical and arithmetic 32-bit shifts right.
    {"shr32", "\tclrc\n\trrc\tr13\n\trrc\tr12\n\tret\n"},
    {"sar32", "\trra\tr13\n\trrc\tr12\n\tret\n"},
    {"shl32", "\tadd\tr12, r12\n\taddc\tr13, r13\n\tret\n"},
    // Booleans from the status register.
    {"zero_flag", "\tcmp.b\t0(r14), r12\n\tmov\tr2, r12\n\trra\tr12\n\tand\t#1, r12\n\tret\n"},
    {"not_carry", "\tcmp\tr12, r13\n\tmov\t#1, r15\n\tbic\tr2, r15\n\tadd\tr14, r15\n\tret\n"},
    {"two_images",
     "\tcmp\t#16, r12\n\tmov\tr2, r13\n\tcmp\t#16961, r14\n\tmov\tr2, r12\n\tand\t#1, r13\n\tret\n"},
    // A frame, a call that clobbers BP, the frame again; stack arguments.
    {"frame",
     "\tpush\tr10\n\tsub\t#4, r1\n\tmov\tr12, 0(r1)\n\tmov\tr13, 2(r1)\n\tcall\t#__t_callee\n"
     "\tmov\t0(r1), r12\n\tadd\t2(r1), r12\n\tmov\t8(r1), r13\n\tadd\t#4, r1\n\tpop\tr10\n\tret\n"},
    {"stack_args", "\tpush\tr12\n\tpush\t#7\n\tcall\t#__t_callee\n\tadd\t#4, r1\n\tmov\t2(r1), r14\n\tret\n"},
    {"va_start", "\tmov\tr1, r12\n\tadd\t#2, r12\n\tmov\t0(r12), r13\n\tret\n"},
    // A tail call.
    {"tail", "\tmov\t#3, r12\n\tcall\t#__t_callee\n\tret\n"},
    // A byte loop with @rN+ and the high byte of a byte load.
    {"copy_bytes",
     ".L1:\n\tmov.b\t@r13+, r15\n\tmov.b\tr15, 0(r14)\n\tinc\tr14\n\ttst.b\tr15\n\tjne\t.L1\n\tmov\tr15, "
     "r12\n\tret\n"},
    {"sum_words", "\tclr\tr12\n\tmov\t#4, r15\n.L1:\n\tadd\t@r14+, r12\n\tdec\tr15\n\tjne\t.L1\n\tret\n"},
    // BX holding a slot's value across instructions, and losing it.
    {"bx_cache",
     "\tmov\tr15, r11\n\tmov\t2(r11), r12\n\tmov\t4(r11), r13\n\tmov\tr14, r11\n\tmov\t0(r11), r14\n\tret\n"},
    {"bx_slot_load", "\tmov\t0(r14), r15\n\tmov\t2(r15), r12\n\tmov.b\t1(r15), r13\n\tret\n"},
    // Byte results whose high byte nobody reads, then does.
    {"high_bytes",
     "\tmov.b\t0(r14), r12\n\tmov.b\tr12, &__tdata+1\n\tmov.b\t1(r14), "
     "r13\n\tswpb\tr13\n\tclr\tr12\n\tret\n"},
    // A branch far away, and the carry's sense agreeing where paths meet.
    {"br", "\tbr\t#.L2\n\tmov\t#1, &__obs_0\n.L2:\n\tret\n"},
    {"merge",
     "\ttst\tr12\n\tjeq\t.L1\n\tcmp\tr13, r14\n\tjmp\t.L2\n.L1:\n\tcmp\tr14, r13\n.L2:\n\tjhs\t.L3\n"
     "\tmov\t#1, &__obs_1\n.L3:\n\tret\n"},
    // Paths that leave the carry in different senses (cmp, bit, add) and
    // meet where it is read: as data (tail merging makes this) and by a jump.
    {"carry_join_image",
     "\ttst\tr15\n\tjeq\t.L1\n\tcmp\tr14, r13\n\tjmp\t.L2\n.L1:\n\tbit\tr14, r13\n.L2:\n\tmov\tr2, r12\n"
     "\tand\t#1, r12\n\tret\n"},
    {"carry_join_jump",
     "\ttst\tr15\n\tjeq\t.L1\n\tadd\tr14, r13\n\tjmp\t.L2\n.L1:\n\tbit\tr14, r13\n.L2:\n\tjhs\t.L3\n"
     "\tmov\t#1, &__obs_1\n.L3:\n\taddc\t#0, r13\n\tret\n"},
    // Words at odd offsets inside the frame (a packed local's members).
    {"odd_frame_words",
     "\tsub\t#8, r1\n\tmov\tr12, 1(r1)\n\tmov\tr13, 3(r1)\n\tmov.b\tr14, 5(r1)\n\tmov\t1(r1), r15\n"
     "\tadd\t3(r1), r15\n\tmov\t4(r1), r14\n\tmov\t5(r1), r12\n\tadd\t#8, r1\n\tret\n"},
    // clrc with moves before the logical shift (its carry is not read),
    // and before an addc (it is).
    {"clrc_moves", "\tclrc\n\tmov\tr12, r13\n\tmov.b\t0(r14), r15\n\trrc\tr13\n\tret\n"},
    {"clrc_addc", "\tclrc\n\tmov\tr12, r13\n\taddc\tr14, r13\n\tret\n"},
    // Sign extension with its flags read.
    {"sxt_flags",
     "\tsxt\tr13\n\tjeq\t.L1\n\tmov\t#1, &__obs_0\n.L1:\n\tjn\t.L2\n\tmov\t#1, &__obs_3\n.L2:\n\tret\n"},
    // Temporaries from registers that are not read again (CX, DX, SI here).
    {"dead_temps",
     "\tmov.b\tr15, 0(r12)\n\tmov\t#5, r14\n\tmov.b\tr11, 1(r12)\n\tmov\t#6, r13\n"
     "\tmov.b\t2(r15), 3(r11)\n\tmov\t#7, r10\n\tret\n"},
    // rrc with the carry from bit (C = NOT Z).
    {"rrc_after_bit", "\tbit\t#1, r12\n\trrc\tr13\n\tret\n"},
    {"addc_after_and", "\tand\tr14, r12\n\taddc\t#0, r13\n\tret\n"},
    // Words between slots and globals through AX while r12 is not read.
    {"fixed_to_fixed",
     "\tmov\tr15, r11\n\tmov\t&__tdata, r8\n\tmov\tr11, &__tdata+2\n\tmov\tr8, r15\n\tmov\t#0, r12\n\tret\n"},
    // Bytes of SI and DI (no byte halves) zero-extended in place and moved,
    // with the flags read after one of them.
    {"byte_si_di",
     "\tmov\tr12, r10\n\tmov.b\tr10, r10\n\tmov\tr10, r13\n\tmov\tr14, r10\n\tcmp\tr15, r12\n\tmov.b\tr10, "
     "r10\n"
     "\tjeq\t.L1\n\tmov\t#1, &__obs_0\n.L1:\n\tmov.b\tr10, r9\n\tmov.b\tr9, r12\n\tmov.b\tr13, r9\n\tret\n"},
    // The most used saved registers (r7, r8) in DI and SI, r9 and r10 in
    // their slots, across a call; each place restored at the exit.
    {"permuted_saves",
     "\tpush\tr10\n\tpush\tr9\n\tpush\tr8\n\tpush\tr7\n\tmov\tr12, r8\n\tmov\tr13, r7\n\tadd\tr8, r7\n"
     "\tadd\tr7, r8\n\tadd\tr8, r7\n\tmov\tr8, r9\n\tmov\tr7, r10\n\tcall\t#__t_callee\n\tadd\tr7, r8\n"
     "\tadd\tr9, r8\n\tadd\tr10, r7\n\tmov\tr8, r12\n\tmov\tr7, r13\n\tpop\tr7\n\tpop\tr8\n\tpop\tr9\n"
     "\tpop\tr10\n\tret\n"},
    // Callee-saved registers through the shared routines: two entries and
    // three exits that save r6-r10 make both pay; a stack argument above the
    // saved words, the saved registers overwritten, each exit's result kept.
    {"shared_saves",
     "\tpush\tr10\n\tpush\tr9\n\tpush\tr8\n\tpush\tr7\n\tpush\tr6\n\tmov\t12(r1), r6\n\tmov\tr6, r7\n"
     "\tadd\tr12, r7\n\tmov\tr7, r8\n\tmov\tr13, r9\n\tmov\tr14, r10\n\tcmp\tr12, r13\n\tjeq\t.L1\n"
     "\tjlo\t.L2\n\tmov\tr8, r12\n\tpop\tr6\n\tpop\tr7\n\tpop\tr8\n\tpop\tr9\n\tpop\tr10\n\tret\n"
     ".L1:\n\tmov\tr6, r13\n\tpop\tr6\n\tpop\tr7\n\tpop\tr8\n\tpop\tr9\n\tpop\tr10\n\tret\n"
     ".L2:\n\tadd\tr9, r10\n\tmov\tr10, r14\n\tpop\tr6\n\tpop\tr7\n\tpop\tr8\n\tpop\tr9\n\tpop\tr10\n\tret\n",
     "\tpush\tr10\n\tpush\tr9\n\tpush\tr8\n\tpush\tr7\n\tpush\tr6\n\tmov\tr12, r6\n\tpop\tr6\n\tpop\tr7\n"
     "\tpop\tr8\n\tpop\tr9\n\tpop\tr10\n\tret\n"},
};

const uint16_t values[][4] = {
    {0x0000, 0x0000, 0xB010, 0x0000}, {0xFFFF, 0x7FFF, 0xB020, 0x0001}, {0x8000, 0x8000, 0xB031, 0xFFFF},
    {0x1234, 0xFFFF, 0xB040, 0x8000}, {0x0001, 0x0001, 0xB050, 0xB060}, {0x7F80, 0x0080, 0xB0F0, 0x7FFF},
};

std::string function_text(const std::string& name, const std::string& body) {
    std::ostringstream s;
    s << "\t.text\n\t.globl\t" << name << "\n\t.type\t" << name << ",@function\n" << name << ":\n";
    std::string b = body;
    // Labels are per function.
    for (size_t p = 0; (p = b.find(".L", p)) != std::string::npos; p += 2 + name.size())
        b.insert(p + 2, name);
    s << b << ".Lfunc_end_" << name << ":\n" << name << "_end:\n";
    return s.str();
}

// shared_saves with the registers saved upwards (push r6 ... push r10, pop
// r10 ... pop r6), as newer clang writes them: turned round, it lowers to
// the very code of the downward order.
const char* const upward_saves =
    "\tpush\tr6\n\tpush\tr7\n\tpush\tr8\n\tpush\tr9\n\tpush\tr10\n\tmov\t12(r1), r6\n\tmov\tr6, r7\n"
    "\tadd\tr12, r7\n\tmov\tr7, r8\n\tmov\tr13, r9\n\tmov\tr14, r10\n\tcmp\tr12, r13\n\tjeq\t.L1\n"
    "\tjlo\t.L2\n\tmov\tr8, r12\n\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tpop\tr7\n\tpop\tr6\n\tret\n"
    ".L1:\n\tmov\tr6, r13\n\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tpop\tr7\n\tpop\tr6\n\tret\n"
    ".L2:\n\tadd\tr9, r10\n\tmov\tr10, r14\n\tpop\tr10\n\tpop\tr9\n\tpop\tr8\n\tpop\tr7\n\tpop\tr6\n\tret\n";
const char* const upward_saves_also =
    "\tpush\tr6\n\tpush\tr7\n\tpush\tr8\n\tpush\tr9\n\tpush\tr10\n\tmov\tr12, r6\n\tpop\tr10\n\tpop\tr9\n"
    "\tpop\tr8\n\tpop\tr7\n\tpop\tr6\n\tret\n";

// The 8086 code of a module without the comment lines.
std::string code_of(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string l; std::getline(in, l);) {
        if (!l.starts_with("\t#")) out += l + "\n";
    }
    return out;
}

TEST(SharedSaves, UpwardSavesLowerAsDownwardOnes) {
    const SequenceCase& down = sequences[std::size(sequences) - 1];
    ASSERT_STREQ(down.name, "shared_saves");
    const std::string downward =
        code_of(lower_text(function_text("f", down.body) + function_text("f_also", down.also)).text);
    const std::string upward = code_of(
        lower_text(function_text("f", upward_saves) + function_text("f_also", upward_saves_also)).text);
    EXPECT_NE(downward.find("call __msp_save_r6"), std::string::npos) << downward;
    EXPECT_EQ(upward, downward);
}

class Sequences : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        batch_ = new Batch;
        for (const SequenceCase& c : sequences) {
            std::string text = function_text(c.name, c.body);
            if (c.also != nullptr) text += function_text(std::string(c.name) + "_also", c.also);
            batch_->add(c.name, text);
        }
        batch_->build();
    }
    static void TearDownTestSuite() {
        delete batch_;
        batch_ = nullptr;
    }
    static Batch* batch_;
};
Batch* Sequences::batch_ = nullptr;

TEST_F(Sequences, MatchTheModel) {
    const Msp430Model model(test_symbols(), model_call);
    for (size_t i = 0; i < batch_->size(); ++i) {
        const Snippet& sn = batch_->snippet(i);
        ASSERT_TRUE(sn.lowered) << sn.name << ": " << sn.refusal;
        for (const auto& v : values) {
            Msp430State s;
            for (uint16_t a = data_base; a < data_base + data_size; ++a)
                s.mem[a] = static_cast<uint8_t>(a * 37 + 11);
            s.mem[data_base + 0x7F] = 0;  // ends copy_bytes
            for (uint16_t a = stack_low; a < frame_end; ++a) s.mem[a] = static_cast<uint8_t>(a * 13 + 5);
            for (int r = 4; r < 16; ++r) s.r[r] = static_cast<uint16_t>(0x4000 + r);
            s.r[12] = v[0];
            s.r[13] = v[1];
            s.r[14] = v[2];
            s.r[15] = v[3];
            if (std::string(sn.name) == "copy_bytes") s.r[13] = 0xB070;
            if (std::string(sn.name) == "dead_temps") {
                s.r[12] = 0xB0A0;
                s.r[15] = 0xB0B0;
                s.r[11] = 0xB0C0;
            }
            if (std::string(sn.name) == "bx_cache" || std::string(sn.name) == "bx_slot_load") {
                s.r[15] = 0xB080;
                s.set_word(v[2], 0xB090);
            }
            s.r[sp_reg] = entry_sp;
            s.set_word(entry_sp, return_trap);
            const Msp430State start = s;
            model.run(sn.function, s);
            const X86Result got = batch_->run(i, start, 0x0002);
            EXPECT_EQ(got.error, "") << sn.name;
            for (int r = 4; r < 16; ++r) {
                EXPECT_EQ(got.r[r], s.r[r]) << sn.name << " r" << r << " with r12=" << v[0] << " r13=" << v[1]
                                            << " r14=" << v[2] << " r15=" << v[3] << "\n"
                                            << sn.x86;
            }
            EXPECT_EQ(got.r[sp_reg], s.r[sp_reg]) << sn.name;
            EXPECT_TRUE(std::equal(s.mem.begin() + data_base, s.mem.begin() + data_base + data_size,
                                   got.mem.begin() + data_base))
                << sn.name << "\n"
                << sn.x86;
            EXPECT_TRUE(std::equal(s.mem.begin() + cells_base, s.mem.begin() + calls_cell + 2,
                                   got.mem.begin() + cells_base))
                << sn.name << " cells\n"
                << sn.x86;
        }
    }
}

const Snippet& find(const Batch& b, const std::string& name) {
    for (size_t i = 0; i < b.size(); ++i) {
        if (b.snippet(i).name == name) return b.snippet(i);
    }
    throw std::runtime_error("no snippet " + name);
}

// The shorter forms: each saves bytes on every use in the programs.
TEST_F(Sequences, UseTheShorterForms) {
    // call f; ret is a jump.
    EXPECT_NE(find(*batch_, "tail").x86.find("jmp __t_callee"), std::string::npos);
    EXPECT_EQ(find(*batch_, "tail").x86.find("\tret"), std::string::npos);
    // clrc; rrc is a logical shift.
    EXPECT_NE(find(*batch_, "shr32").x86.find("shrw $1, %dx"), std::string::npos);
    EXPECT_EQ(find(*batch_, "clrc_moves").x86.find("\tclc"), std::string::npos);
    EXPECT_NE(find(*batch_, "clrc_addc").x86.find("\tclc"), std::string::npos);
    // BX keeps r11's value for the second access, not after r11 changes.
    const std::string& cache = find(*batch_, "bx_cache").x86;
    size_t loads = 0;
    for (size_t p = 0; (p = cache.find("movw __msp_r11, %bx", p)) != std::string::npos; ++p) ++loads;
    EXPECT_EQ(loads, 1U) << cache;
    // The high byte of r12 is read by nobody: no clear; r13's is (swpb).
    const std::string& high = find(*batch_, "high_bytes").x86;
    EXPECT_EQ(high.find("movb $0, %ah"), std::string::npos) << high;
    EXPECT_NE(high.find("movb $0, %dh"), std::string::npos) << high;
    // A register nobody reads again is the temporary: nothing pushed.
    const std::string& dead = find(*batch_, "dead_temps").x86;
    EXPECT_EQ(dead.find("pushw"), std::string::npos) << dead;
    // The frame is set up once before the call and once after it.
    const std::string& frame = find(*batch_, "frame").x86;
    size_t bp = 0;
    for (size_t p = 0; (p = frame.find("movw %sp, %bp", p)) != std::string::npos; ++p) ++bp;
    EXPECT_EQ(bp, 2U) << frame;
    // Global to slot and slot to global through AX, which is free.
    const std::string& fixed = find(*batch_, "fixed_to_fixed").x86;
    EXPECT_NE(fixed.find("movw __tdata, %ax"), std::string::npos) << fixed;
    EXPECT_EQ(fixed.find("pushw"), std::string::npos) << fixed;
    // r7 and r8 in DI and SI: their slots only as the places of r9 and r10.
    const std::string& permuted = find(*batch_, "permuted_saves").x86;
    size_t slot_uses = 0;
    for (size_t p = 0; (p = permuted.find("\tpushw __msp_r", p)) != std::string::npos; ++p) ++slot_uses;
    EXPECT_EQ(slot_uses, 2U) << permuted;
    EXPECT_NE(permuted.find("addw %di, %si"), std::string::npos) << permuted;
    // Entries and exits that save slots go through the shared routines.
    const std::string& saves = find(*batch_, "shared_saves").x86;
    size_t calls = 0;
    size_t jumps = 0;
    for (size_t p = 0; (p = saves.find("call __msp_save_r6", p)) != std::string::npos; ++p) ++calls;
    for (size_t p = 0; (p = saves.find("jmp __msp_restore_r6", p)) != std::string::npos; ++p) ++jumps;
    EXPECT_EQ(calls, 2U) << saves;
    EXPECT_EQ(jumps, 4U) << saves;
}

}  // namespace
}  // namespace lower8086::test
