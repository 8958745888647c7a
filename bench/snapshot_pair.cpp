// One save_screen + restore_screen pair on the emulated PC, beside a plain
// 4096-byte memcpy pair:
// - snapshot_pair DISPLAY: instructions, counted by callgrind: only the
//   stretches between the toggles are collected (run with
//   --collect-atstart=no). Each stretch runs once, after a warm-up pair, so
//   the counts are those of a steady pair.
// - snapshot_pair DISPLAY clock [PAIRS]: nanoseconds a pair by the wall
//   clock, each kind run PAIRS times (default 10^6), the best of five rounds:
//   "snapshot memcpy" on standard output.
#include "platform/emu/machine.h"
#include "platform/screen.h"
#include "toolkit/colours.h"
#include "toolkit/snapshot.h"

#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

unsigned char video_copy[snapshot_bytes];
unsigned char saved_copy[snapshot_bytes];

void barrier() { asm volatile("" ::: "memory"); }

[[gnu::noinline]] void snapshot_pair() {
    save_screen();
    restore_screen();
}

// Two calls of the C library's memcpy, as the emulated PC's block copies
// make: the size is read at run time, so that the compiler does not put a
// copy loop of its own in their place.
volatile size_t copy_size = sizeof video_copy;

[[gnu::noinline]] void memcpy_pair() {
    std::memcpy(saved_copy, video_copy, copy_size);
    barrier();
    std::memcpy(video_copy, saved_copy, copy_size);
    barrier();
}

// The best time of five rounds of pairs runs of pair, in nanoseconds a pair.
template <typename Pair>
double clock_pairs(Pair pair, long pairs) {
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < pairs; ++i) pair();
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (round == 0 || ns < best) best = ns;
    }
    return best / static_cast<double>(pairs);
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
    if (argc > 2 && std::strcmp(argv[2], "clock") == 0) {
        const long pairs = argc > 3 ? std::atol(argv[3]) : 1000000;
        const double snapshot = clock_pairs(snapshot_pair, pairs);
        const double memcpy = clock_pairs(memcpy_pair, pairs);
        std::printf("%.1f %.1f\n", snapshot, memcpy);
        return 0;
    }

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
