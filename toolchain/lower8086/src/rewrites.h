// The lowering's rewrites: the runs of instructions it lowers as one (the
// shared saves and restores of the callee-saved registers, clang's booleans
// from the status register) and the facts one instruction's lowering takes
// from the instructions after it. A pass over a function before the emitter
// (lowering.cpp) makes its steps; the emitter then lowers one step at a time.
#pragma once

#include "analysis.h"
#include "model.h"
#include "x86.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lower8086 {

// The memory slot of MSP430 register reg (__msp_rN).
std::string slot_name(int reg);

// Where MSP430 register reg is under map: %di, %si, %ax ... or its slot.
std::string place_text(const RegisterMap& map, int reg);

// Newer clang saves the callee-saved registers upwards; turns a function's
// runs into the downward order the shared saves are built on, where they fit.
void in_downward_save_order(Function& fn);

// The shared saves and restores of the callee-saved registers: the lowest
// register the restore chain starts from (0: no chain), and per lowest
// register whether a save routine is written.
struct SharedSaves {
    int restore_from = 0;
    std::array<bool, 16> save_routine{};
};

// The lowest register of a run "push r10; push r9; ... push rL" at item k
// (entry), or of "pop rL; ... pop r10; ret" from item k, with the run's
// length; {0, 0} where there is none or it saves no slot.
std::pair<int, size_t> save_run(const Function& fn, size_t k, bool entry);

// The register of a single word push or pop (op), or -1 (also for none).
int single_reg(const Instruction* i, Op op);

// The item index of a function's first instruction, if no label comes
// before it.
std::optional<size_t> entry_of(const Function& fn);

// Which shared routines pay over the module (a function whose map in maps
// is not the identity saves its own).
SharedSaves plan_shared_saves(const Module& m, const std::vector<RegisterMap>& maps = {});

// The routines a plan chose, as lines of assembly for after the module's code.
std::vector<std::string> shared_save_routines(const SharedSaves& saves);

// One step of a function's lowering: a label, a directive or one
// instruction for the emitter, or a run of instructions lowered whole.
struct Step {
    size_t item = 0;   // the function's item it starts at
    size_t fact = 0;   // the facts of its (first) instruction
    size_t count = 1;  // the items it covers
    bool rewritten = false;
    std::vector<std::string> text;    // a rewritten run's lines (comments included)
    uint16_t bx_keep = 0xFFFF;        // after a rewritten run, what BX still holds (a mask)
    bool clear_carry_unread = false;  // a clrc whose carry nothing reads
};

// The steps of fn, its facts and register map given, under the module's
// shared saves.
std::vector<Step> plan_steps(const Function& fn, const FunctionFacts& facts, const RegisterMap& map,
                             const SharedSaves& saves);

}  // namespace lower8086
