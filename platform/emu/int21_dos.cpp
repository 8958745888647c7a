// DOS of the emulated PC (INT 21h): console input and output, handles 1 and
// 2, vectors, Ctrl-Break, version, program end, and the disk calls that
// meet a critical error; with the key queue they read.

#include "platform/emu/machine.h"

#include "platform/emu/bios_data_area.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace emu {

std::optional<uint8_t> Machine::next_key(bool wait) {
    if (keys.empty() && key_source != nullptr) {
        if (wait && on_key_wait) on_key_wait();
        std::optional<uint8_t> k = wait ? key_source->wait_key() : key_source->poll_key();
        if (k) keys.push_back(*k);
    }
    if (keys.empty()) {
        if (wait) throw KeysExhausted{};
        if (key_source != nullptr && key_source->exhausted()) {
            const auto now = std::chrono::steady_clock::now();
            if (!idle_polling_) {
                idle_polling_ = true;
                idle_since_ = now;
            } else if (std::chrono::duration<double>(now - idle_since_).count() > idle_poll_limit) {
                throw KeysExhausted{};
            }
        }
        return std::nullopt;
    }
    note_activity();
    const uint8_t k = keys.front();
    keys.pop_front();
    ++keys_read;
    return k;
}

// Function 06h's poll. One that finds no key, with nothing done since the
// last one that found none, lets the host wait (idle_wait) until input may
// have come, up to the next timer tick or the next byte a serial link has
// due, and looks again.
std::optional<uint8_t> Machine::poll_key_or_wait() {
    std::optional<uint8_t> k = next_key(false);
    if (!k && idle_wait && events_ == events_at_empty_poll_) {
        std::chrono::nanoseconds limit = time_to_next_tick();
        std::vector<int> descriptors;
        if (key_source != nullptr) {
            if (const int fd = key_source->descriptor(); fd >= 0) descriptors.push_back(fd);
        }
        link_readiness(limit, descriptors);
        idle_wait(limit, descriptors);
        k = next_key(false);
    }
    if (!k) events_at_empty_poll_ = events_;
    return k;
}

void Machine::console_output(uint8_t ch) {
    // A beep answers no script: it rings the terminal (the presenter counts
    // it) and stays out of the answer a script reads.
    if (ch == 7 && shell_answers) {
        ++beeps;
        return;
    }
    if (ch == 7 && !console_on_screen) ++beeps;  // the teletype counts its own
    const char c = static_cast<char>(ch);
    dos_write(1, &c, 1);
}

uint16_t Machine::dos_write(uint16_t handle, const char* bytes, uint16_t count) {
    ++events_;
    const bool console = handle == 1 || handle == 2;
    const bool on_screen = console && (console_on_screen || (handle == 2 && error_on_screen));
    if (on_screen)
        for (uint16_t i = 0; i < count; ++i) teletype(static_cast<uint8_t>(bytes[i]));
    if (output_sink)
        output_sink(handle, bytes, count);
    else if (console && !on_screen)
        standard_output.append(bytes, count);
    return count;
}

void Machine::int21(RegisterBlock& r, uint16_t& flags) {
    if (critical_disk_call(r, flags)) return;
    switch (r.ah()) {
        case 0x02:  // character output
            console_output(r.dl());
            r.set_al(r.dl());
            break;
        case 0x06:  // direct console I/O: DL=FFh polls, anything else is output
            if (r.dl() == 0xFF) {
                const std::optional<uint8_t> k = poll_key_or_wait();
                if (k) {
                    r.set_al(*k);
                } else {
                    r.set_al(0);
                    flags |= pc::zero_flag;
                }
            } else {
                console_output(r.dl());
                r.set_al(r.dl());
            }
            break;
        case 0x07:  // console input without echo, no Ctrl-C check
        case 0x08:  // console input without echo
            r.set_al(*next_key(true));
            break;
        case 0x25:  // set vector AL to DS:DX
            set_vector(r.al(), pc::FarPointer{r.dx, ds});
            vectors_set.set(r.al());
            break;
        case 0x35: {  // get vector AL: ES:BX
            const pc::FarPointer v = vector(r.al());
            r.bx = v.offset;
            es = v.segment;
            break;
        }
        case 0x40: {  // write CX bytes at DS:DX to handle BX
            if (!handle_open(r.bx)) {
                r.ax = 0x0006;  // invalid handle
                flags |= pc::carry_flag;
                break;
            }
            std::string bytes(r.cx, '\0');
            for (uint16_t i = 0; i < r.cx; ++i)
                bytes[i] = static_cast<char>(read8(linear(ds, static_cast<uint16_t>(r.dx + i))));
            r.ax = dos_write(r.bx, bytes.data(), r.cx);
            break;
        }
        case 0x30:  // DOS version: 5.0
            r.ax = 0x0005;
            r.bx = 0xFF00;
            r.cx = 0x0000;
            break;
        case 0x33:  // Ctrl-Break checking
            if (r.al() == 0x00) {
                r.set_dl(break_checking ? 1 : 0);
            } else if (r.al() == 0x01) {
                break_checking = r.dl() != 0;
            } else {
                r.set_al(0xFF);
            }
            break;
        case 0x4C:  // end of program
            throw ProgramExit{r.al()};
        default:  // an unknown function: DOS answers AL=0
            not_implemented();
            r.set_al(0);
            break;
    }
}

}  // namespace emu
