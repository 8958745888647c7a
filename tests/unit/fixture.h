// A fresh emulated PC for each test, made current for the PC layer.
#pragma once

#include "platform/emu/machine.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <memory>

class MachineTest : public ::testing::Test {
  protected:
    // Replaces the machine, e.g. with another display or other disks.
    void boot(emu::Config config = {}) {
        attached_.reset();
        machine_ = std::make_unique<emu::Machine>(std::move(config));
        attached_ = std::make_unique<emu::Attach>(*machine_);
        scr_restart();
        machine_->calls.clear();  // the screen services' start-up calls
    }
    void SetUp() override { boot(); }
    void TearDown() override { attached_.reset(); }

    emu::Machine& m() { return *machine_; }

  private:
    std::unique_ptr<emu::Machine> machine_;
    std::unique_ptr<emu::Attach> attached_;
};
