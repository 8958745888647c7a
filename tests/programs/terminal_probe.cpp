// A test program for the terminal presenter: draws known cells, colours and
// a cursor on the emulated screen and shows every key code it reads, so that
// the tmux tests can check what the terminal shows and what the keys became.
//
//   terminal_probe [frame|keys|colours] [hidden]
//
// frame:   a double frame on rows 7-17, columns 20-60, texts inside, one key,
//          then an OK line.
// keys:    each code read (INT 21h 07h) in decimal from row 2 on, until 'q';
//          then DONE on row 21. 'b' also rings the bell.
// colours: row 1+b holds 'A'+f in attribute b*16+f for f 0-15, b 0-7; row 10
//          blinks; after a key palette index 1 shows bright red, then a key
//          ends it.
// hidden:  the cursor shape hidden (start line bit 5).
// int1b, int23: a routine of the program at that vector (Ctrl-Break) counts
//          its calls on row 23: "BREAK 1B 1".
// exit:    after a key, std::exit(5) from inside the program.
// overflow: after a key, a write past the end of a heap buffer (a sanitizer
//          report ends the program).
#include "platform/pc.h"
#include "platform/screen.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void put(int row, int column, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto offset = static_cast<uint16_t>(2 * (80 * (row - 1) + column - 1 + static_cast<int>(i)));
        pc::poke_word(scr_video_segment(), offset,
                      static_cast<uint16_t>(static_cast<uint8_t>(text[i]) | (attr << 8U)));
    }
}

uint8_t read_key() {
    RegisterBlock r{};
    r.ax = 0x0700;
    pc::firmware_interrupt(0x21, r, r);
    return r.al();
}

void set_cursor(int row, int column) {
    RegisterBlock r{};
    r.ax = 0x0200;
    r.dx = static_cast<uint16_t>(((row - 1) << 8) | (column - 1));
    pc::firmware_interrupt(0x10, r, r);
}

std::string command_tail() {
    const uint8_t length = pc::peek_byte(pc::psp_segment(), 0x80);
    std::string s;
    for (uint16_t i = 0; i < length; ++i)
        s.push_back(static_cast<char>(pc::peek_byte(pc::psp_segment(), 0x81 + i)));
    return s;
}

void frame() {
    const uint8_t border = 0x1C;
    put(7, 20, std::string(1, '\xC9') + std::string(39, '\xCD') + '\xBB', border);
    for (int row = 8; row <= 16; ++row) {
        put(row, 20, "\xBA", border);
        put(row, 21, std::string(39, ' '), 0x1F);
        put(row, 60, "\xBA", border);
    }
    put(17, 20, std::string(1, '\xC8') + std::string(39, '\xCD') + '\xBC', border);
    put(8, 25, " - FIXED DISK PARK UTILITY -", 0x1F);
    put(16, 22, "Hit any key for DOS, or SWITCH ", 0x1F);
    put(16, 53, "OFF", 0x9F);
    set_cursor(16, 56);
    read_key();
    put(16, 22, "  OK, you have been returned to DOS", 0x17);
    set_cursor(1, 1);
}

void keys() {
    put(1, 1, "KEYS", 0x07);
    std::string shown;
    for (;;) {
        const uint8_t k = read_key();
        shown += std::to_string(k) + ' ';
        if (shown.size() > size_t{18} * 80) shown.clear();
        for (size_t at = 0; at < shown.size(); at += 80)
            put(2 + static_cast<int>(at / 80), 1, shown.substr(at, 80), 0x07);
        set_cursor(22, 1);
        if (k == 'q') break;
        if (k == 'b') pc::dos_write(1, "\a", 1);  // the bell
    }
    put(21, 1, "DONE", 0x07);
}

void colours() {
    for (int b = 0; b < 8; ++b)
        for (int f = 0; f < 16; ++f)
            put(1 + b, 1 + 2 * f, std::string(1, static_cast<char>('A' + f)),
                static_cast<uint8_t>(b * 16 + f));
    put(10, 1, "BLINK", 0x8E);
    put(11, 1, "NORMAL", 0x07);
    put(12, 1, "BRIGHT", 0x0F);
    put(13, 1, "REVERSE", 0x70);
    put(14, 1, "UNDERLINE", 0x01);
    put(15, 1, "HIDDEN", 0x00);
    put(20, 1, "WAITING", 0x07);
    read_key();
    scr_remap_palette(1, 0x00003F);  // 0x00BBGGRR: bright red
    put(20, 1, "REMAPPED", 0x07);
    read_key();
}

int breaks = 0;
std::string break_vector;

void on_break() {
    ++breaks;
    put(23, 1, "BREAK " + break_vector + " " + std::to_string(breaks), 0x07);
}

int probe_main() {
    const std::string tail = command_tail();
    for (const char* vector : {"1b", "23"}) {
        if (tail.find(std::string("int") + vector) == std::string::npos) continue;
        break_vector = vector[0] == '1' ? "1B" : "23";
        if (!pc::set_interrupt_routine(vector[0] == '1' ? 0x1B : 0x23, on_break)) return 2;
    }
    if (tail.find("hidden") != std::string::npos) {
        RegisterBlock r{};
        r.ax = 0x0100;
        r.cx = 0x2000;
        pc::firmware_interrupt(0x10, r, r);
    }
    if (tail.find("exit") != std::string::npos || tail.find("overflow") != std::string::npos) {
        put(1, 1, "FAULT AFTER A KEY", 0x07);
        read_key();
        if (tail.find("exit") != std::string::npos) std::exit(5);
        auto* volatile buffer = new char[4];
        buffer[4] = 1;
        delete[] buffer;
        return 0;
    }
    if (tail.find("leak") != std::string::npos) {
        static_cast<void>(new char[48]);  // a block nothing points to, for the leak check to find
        return 0;
    }
    if (tail.find("keys") != std::string::npos)
        keys();
    else if (tail.find("colours") != std::string::npos)
        colours();
    else
        frame();
    return 0;
}

}  // namespace

PC_PROGRAM(probe_main, "terminal_probe",
           "Usage: terminal_probe [OPTION]... [frame|keys|colours|exit|overflow|leak] [hidden|int1b|int23]\n"
           "Draws test screens for the terminal tests.\n")
