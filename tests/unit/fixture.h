// A fresh emulated PC for each test, made current for the PC layer, with the
// program's state as at load.
#pragma once

#include "platform/emu/machine.h"
#include "platform/screen.h"
#include "printers.h"
#include "tests/program_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

class MachineTest : public ::testing::Test {
  protected:
    // Replaces the machine, e.g. with another display or other disks, and
    // starts the program afresh on it: every module's state as at load.
    void boot(emu::Config config = {}) {
        if (machine_) expect_implemented_calls_only();
        attached_.reset();
        machine_ = std::make_unique<emu::Machine>(std::move(config));
        machine_->set_recording(true);  // the tests look at the calls, ports and bytes
        attached_ = std::make_unique<emu::Attach>(*machine_);
        reset_program_state();
        machine_->calls.clear();  // the screen services' start-up calls
    }
    void SetUp() override { boot(); }
    void TearDown() override {
        if (machine_) expect_implemented_calls_only();
        attached_.reset();
    }

    // A test fails when the code under test met a firmware or DOS function
    // that the emulated PC does not implement: what it answered is no
    // evidence. A test that raises one on purpose clears the record.
    void expect_implemented_calls_only() {
        for (const emu::CallRecord& c : m().unimplemented) {
            char line[64];
            std::snprintf(line, sizeof line, "INT %02X AX=%04X BX=%04X", c.number, c.in.ax, c.in.bx);
            ADD_FAILURE() << line << " is not implemented by the emulated PC";
        }
        m().unimplemented.clear();
    }

    emu::Machine& m() { return *machine_; }

    // The command tail as DOS leaves it: length byte (the text's length
    // unless given), text, 0Dh.
    void put_command_tail(const std::string& text, int length = -1) {
        const uint32_t base = emu::Machine::linear(emu::Machine::psp, 0x80);
        m().write8(base, static_cast<uint8_t>(length < 0 ? text.size() : static_cast<size_t>(length)));
        for (size_t i = 0; i < text.size(); ++i)
            m().write8(base + 1 + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
        m().write8(base + 1 + static_cast<uint32_t>(text.size()), 0x0D);
    }

  private:
    std::unique_ptr<emu::Machine> machine_;
    std::unique_ptr<emu::Attach> attached_;
};
