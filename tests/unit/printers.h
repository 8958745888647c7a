// How the types of the system read in test failure messages: "parked", not
// "1-byte object <01>"; a register block and a call record as a trace line.
// Found by argument-dependent lookup, so each sits in its type's namespace.
#pragma once

#include "park/engine.h"
#include "platform/emu/machine.h"
#include "platform/pc.h"

#include <iomanip>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, ParkEvent e) {
    switch (e) {
        case ParkEvent::queried: return os << "queried";
        case ParkEvent::parked: return os << "parked";
        case ParkEvent::not_parked: return os << "not_parked";
        case ParkEvent::next_drive: return os << "next_drive";
        case ParkEvent::one_drive: return os << "one_drive";
        case ParkEvent::no_drive: return os << "no_drive";
        case ParkEvent::no_answer: return os << "no_answer";
    }
    return os << "ParkEvent " << static_cast<int>(e);
}

// AX=0800 BX=0000 CX=0000 DX=0080 SI=0000 DI=0000 CF=0
inline std::ostream& operator<<(std::ostream& os, const RegisterBlock& r) {
    const std::ios_base::fmtflags flags = os.flags();
    const char fill = os.fill('0');
    os << std::hex << std::uppercase;
    const std::pair<const char*, uint16_t> words[] = {{"AX", r.ax}, {"BX", r.bx}, {"CX", r.cx},
                                                      {"DX", r.dx}, {"SI", r.si}, {"DI", r.di}};
    for (const auto& [name, value] : words) os << name << '=' << std::setw(4) << value << ' ';
    os << "CF=" << r.carry;
    os.fill(fill);
    os.flags(flags);
    return os;
}

namespace emu {

inline std::ostream& operator<<(std::ostream& os, Display d) {
    switch (d) {
        case Display::vga: return os << "vga";
        case Display::ega: return os << "ega";
        case Display::cga: return os << "cga";
        case Display::mda: return os << "mda";
        case Display::hercules: return os << "hercules";
    }
    return os << "Display " << static_cast<int>(d);
}

inline std::ostream& operator<<(std::ostream& os, Firmware f) {
    switch (f) {
        case Firmware::strict: return os << "strict";
        case Firmware::dosbox: return os << "dosbox";
        case Firmware::seabios: return os << "seabios";
        case Firmware::bochs: return os << "bochs";
        case Firmware::xtbios: return os << "xtbios";
    }
    return os << "Firmware " << static_cast<int>(f);
}

// INT 13 AX=0800 ... CF=0 -> AX=0000 ... CF=0
inline std::ostream& operator<<(std::ostream& os, const CallRecord& c) {
    const std::ios_base::fmtflags flags = os.flags();
    const char fill = os.fill('0');
    os << "INT " << std::hex << std::uppercase << std::setw(2) << int{c.number};
    os.fill(fill);
    os.flags(flags);
    return os << ' ' << c.in << " -> " << c.out;
}

}  // namespace emu
