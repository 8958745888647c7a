// Instructions spent on one save_screen + restore_screen pair on the emulated
// PC, beside a plain 4096-byte memcpy pair, counted by callgrind: only the
// stretches between the toggles are collected (run with
// --collect-atstart=no). Each stretch runs once, after a warm-up pair, so
// the counts are those of a steady pair.
#include "platform/emu/machine.h"
#include "platform/screen.h"
#include "toolkit/colours.h"
#include "toolkit/snapshot.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>

namespace {

unsigned char video_copy[snapshot_bytes];
unsigned char saved_copy[snapshot_bytes];

void barrier() { asm volatile("" ::: "memory"); }

[[gnu::noinline]] void snapshot_pair() {
    save_screen();
    restore_screen();
}

[[gnu::noinline]] void memcpy_pair() {
    std::memcpy(saved_copy, video_copy, sizeof video_copy);
    barrier();
    std::memcpy(video_copy, saved_copy, sizeof video_copy);
    barrier();
}

}  // namespace

int main(int argc, char** argv) {
    const bool mono = argc > 1 && std::strcmp(argv[1], "mono") == 0;
    emu::Config config;
    if (mono) config.display = emu::Display::mda;
    emu::Machine machine(config);
    emu::Attach attached(machine);
    scr_restart();
    detect_display();
    snapshot_pair();  // warm-up: the screen services start on first use
    memcpy_pair();

    CALLGRIND_TOGGLE_COLLECT;
    snapshot_pair();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("snapshot pair");

    CALLGRIND_TOGGLE_COLLECT;
    memcpy_pair();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("memcpy pair");
    std::printf("%d\n", video_copy[0] + saved_copy[1]);
    return 0;
}
