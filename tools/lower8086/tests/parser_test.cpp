// The parser's reading of clang's text, and the refusals: each names its
// line and never yields code.
#include "parser.h"
#include "lowering.h"

#include <gtest/gtest.h>

namespace lower8086 {
namespace {

TEST(Parser, ReadsEveryOperandMode) {
    const Instruction a = parse_instruction("mov.b\t_ZN3fooE+3(r12), 0(r1)", 7);
    EXPECT_TRUE(a.byte);
    EXPECT_EQ(a.op, Op::mov);
    EXPECT_EQ(a.src().mode, Mode::indexed);
    EXPECT_EQ(a.src().reg, 12);
    EXPECT_EQ(a.src().expr, "_ZN3fooE+3");
    // Text holding a symbol stays whole in expr, addend included, and leaves value unset; a plain
    // number such as the 0 in 0(r1) also gets a value.
    EXPECT_FALSE(a.src().value);
    EXPECT_EQ(a.dst().mode, Mode::indexed);
    EXPECT_EQ(a.dst().value, 0);
    const Instruction b = parse_instruction("add @r10+, &x+2", 1);
    EXPECT_EQ(b.src().mode, Mode::post_inc);
    EXPECT_EQ(b.src().reg, 10);
    EXPECT_EQ(b.dst().mode, Mode::absolute);
    EXPECT_EQ(b.dst().expr, "x+2");
    const Instruction c = parse_instruction("cmp #-15872, 0(r9)", 1);
    // The value keeps its sign: it is not wrapped to the unsigned word 49664.
    EXPECT_EQ(c.src().value, -15872);
    const Instruction d = parse_instruction("jhs .LBB3_7", 1);
    // jhs and jc are two names for the same jump on a set carry, so one op stands for both.
    EXPECT_EQ(d.op, Op::jc);
    EXPECT_EQ(d.src().mode, Mode::label);
}

// Each of these has one operand in the text; the parser supplies the other as an immediate source,
// so later steps need only the core op.
TEST(Parser, FoldsTheEmulatedMnemonics) {
    struct Case {
        const char* text;
        Op op;
        const char* src;
    } cases[] = {
        {"clr r12", Op::mov, "0"},   {"tst.b r12", Op::cmp, "0"}, {"inc r12", Op::add, "1"},
        {"incd r12", Op::add, "2"},  {"dec r12", Op::sub, "1"},   {"decd r12", Op::sub, "2"},
        {"inv r12", Op::xor_, "-1"}, {"adc r12", Op::addc, "0"},  {"sbc r12", Op::subc, "0"},
    };
    for (const Case& c : cases) {
        const Instruction i = parse_instruction(c.text, 1);
        EXPECT_EQ(i.op, c.op) << c.text;
        EXPECT_EQ(i.src().mode, Mode::immediate) << c.text;
        EXPECT_EQ(i.src().expr, c.src) << c.text;
        // written counts the operands in the text, here 1, although src and dst are both filled
        // in.
        EXPECT_EQ(i.written, 1) << c.text;
    }
    // rla has no constant to supply: its one operand becomes both source and destination, as in
    // add r13, r13.
    const Instruction rla = parse_instruction("rla r13", 1);
    EXPECT_EQ(rla.op, Op::add);
    EXPECT_TRUE(rla.src().is_reg(13));
    EXPECT_TRUE(rla.dst().is_reg(13));
    // form_of gives back the mnemonic as written (rla, not add) and leaves out the supplied
    // operand. Numbers become N, registers their class, and r1 becomes SP.
    EXPECT_EQ(form_of(rla), "rla R8");
    EXPECT_EQ(form_of(parse_instruction("clr.b 4(r15)", 1)), "clr.b N(RM)");
    EXPECT_EQ(form_of(parse_instruction("mov @r9+, 2(r1)", 1)), "mov @RW+, N(SP)");
}

TEST(Parser, StripsCommentsOutsideStrings) {
    EXPECT_EQ(strip_comment("\tmov r12, r13   ; 2-byte Folded Spill"), "mov r12, r13");
    // The escaped quote does not close the string, so the semicolon after it is still text; only
    // the one past the real closing quote starts a comment.
    EXPECT_EQ(strip_comment("\t.asciz \"a;b\\\";c\" ; x"), ".asciz \"a;b\\\";c\"");
    EXPECT_EQ(strip_comment("; %bb.0:"), "");
}

// A Debug build's assembly: each .loc becomes a comment naming the source
// line before the code it gives; the call frame directives, the labels of
// the debug sections and those sections go.
TEST(Parser, KeepsTheSourceLinesOfDebugInformation) {
    const std::string text = lower_text(
                                 "\t.text\n\t.file 1 \"/src\" \"a.cpp\" md5 0x00\n\t.type f,@function\nf:\n"
                                 ".Lfunc_begin0:\n\t.loc 1 4 0 ; a.cpp:4:0\n\t.cfi_startproc\n\tpush r10\n"
                                 "\t.cfi_def_cfa_offset 4\n.Ltmp0:\n\t.loc 1 5 3 prologue_end ; a.cpp:5:3\n"
                                 "\tmov r12, r10\n\tpop r10\n\tret\n.Lfunc_end0:\n\t.cfi_endproc\n"
                                 "\t.section .debug_info,\"\",@progbits\n.Lcu_begin0:\n\t.long .Ltmp0\n"
                                 "\t.uleb128 .Ltmp0-.Lfunc_begin0\n")
                                 .text;
    const size_t four = text.find("# a.cpp:4:0");
    const size_t five = text.find("# a.cpp:5:3");
    ASSERT_NE(four, std::string::npos) << text;
    ASSERT_NE(five, std::string::npos) << text;
    EXPECT_LT(four, text.find("pushw"));
    // r12 lives in AX and r10 in SI, so this is the translated mov r12, r10, the first instruction
    // after the second .loc.
    const size_t move = text.find("movw %ax, %si");
    // npos is the largest size_t, so without this stop a missing move would satisfy the order
    // check below.
    ASSERT_NE(move, std::string::npos) << text;
    EXPECT_LT(five, move);
    // .Ltmp0 can go only because the .long and .uleb128 lines that refer to it go with their
    // section.
    for (const char* gone :
         {".cfi", ".Ltmp0", ".Lfunc_begin0", ".debug_info", ".Lcu_begin0", ".uleb128", ".loc"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone << " in\n" << text;
}

// The line and message of the refusal of text, or "" when it lowers.
std::string refusal(const std::string& text) {
    // The lowered text is discarded. Only LowerError is turned into a string; another exception
    // escapes and fails the test.
    try {
        lower_text(text);
    } catch (const LowerError& e) {
        return std::to_string(e.line()) + ": " + e.what();
    }
    return "";
}

std::string function(const std::string& body) {
    return "\t.text\n\t.type f,@function\nf:\n" + body + "\tret\n.Lfunc_end0:\n";
}

TEST(Refusals, NameTheLine) {
    EXPECT_EQ(refusal(function("\tdadd r12, r13\n")), "4: unsupported mnemonic 'dadd'");
    // @r13 is valid as a source, but MSP430 destinations have no indirect mode.
    EXPECT_EQ(refusal(function("\tmov r12, @r13\n")),
              "4: 'mov r12, @r13': not a destination the MSP430 can encode");
    EXPECT_EQ(refusal(function("\tjmp .LBB9_9\n")), "4: jump to '.LBB9_9', not a label of this function");
    // This text and the next go in without the wrapper, so the line named is 1.
    EXPECT_EQ(refusal("\tmov r12, r13\n"), "1: instruction outside a function: 'mov r12, r13'");
    EXPECT_EQ(refusal("\t.pushsection .foo\n"), "1: unsupported directive '.pushsection'");
    EXPECT_EQ(refusal(function("\tswpb.b r12\n")), "4: 'swpb.b' has no byte form");
}

// Code no path reaches is dropped, whatever it holds (here SP set from a
// register, refused where it is reached).
TEST(Unreached, IsDropped) {
    // .L1 is the target of a jump, but that jump itself follows the ret and is never reached.
    // Reachability is therefore counted from the entry, and the pop and second ret go too.
    const std::string text = lower_text(
                                 "\t.text\n\t.type f,@function\nf:\n\tret\n\tmov r12, r1\n\tadd r13, r1\n"
                                 "\tjmp .L1\n.L1:\n\tpop r12\n\tret\n.Lfunc_end0:\n")
                                 .text;
    EXPECT_EQ(text.find("%sp"), std::string::npos) << text;
    EXPECT_EQ(text.find("popw"), std::string::npos) << text;
    EXPECT_NE(text.find("\tret\n"), std::string::npos) << text;
}

TEST(Refusals, WhatThe8086CannotDoExactly) {
    // Looks for a part of the message, so the line number is not checked here. A body that lowers
    // gives "", which contains none of the expected texts, and so fails.
    auto has = [](const std::string& body, const std::string& what) {
        const std::string r = refusal(function(body));
        EXPECT_NE(r.find(what), std::string::npos) << body << " -> " << r;
    };
    // V after XOR: the 8086 clears OF, the MSP430 sets V when both are negative.
    has("\txor r12, r13\n\tjge .L1\n.L1:\n", "V is read after xor");
    // N or Z after rrc: RCR sets neither.
    has("\tsetc\n\trrc r12\n\tjeq .L1\n.L1:\n", "N, Z or V is read after rrc");
    // The carry read where nothing set it.
    has("\taddc r12, r13\n", "reads the carry where its meaning is not known");
    // The jump goes to the very next line: it is there only to read the carry, which the callee
    // may have left in any state.
    has("\tcall #g\n\tjhs .L1\n.L1:\n", "jumps on the carry where its meaning is not known");
    has("\tpush.b r12\n\tpop r12\n", "push.b");
    has("\tpush r1\n\tpop r12\n", "push of SP");
    has("\tbr r12\n", "indirect branch");
    has("\tmov r12, r1\n", "only a constant add or sub may change SP");
    has("\tmov 3(r1), r12\n", "a word at an odd offset from SP above the frame of f");
    // The frame is bytes 0 to 3 from SP, so a word at 3 takes its last byte and the first byte of
    // the return address at 4. Odd offsets are refused only when the word reaches past the frame.
    has("\tsub #4, r1\n\tmov 3(r1), r12\n\tadd #4, r1\n",
        "a word at an odd offset from SP above the frame of f");
    // The jump arrives at .L1 with nothing pushed, the fall-through with one word, so no single
    // depth holds for the pop.
    has("\ttst r12\n\tjeq .L1\n\tpush r12\n.L1:\n\tpop r12\n", "the stack depth differs");
    // The address 2(r12) depends on whether r12 has already been stepped by 2 when it is formed.
    has("\tmov @r12+, 2(r12)\n", "the post-incremented register is also the destination");
}

}  // namespace
}  // namespace lower8086
