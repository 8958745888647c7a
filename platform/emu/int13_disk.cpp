// The fixed-disk firmware of the emulated PC (INT 13h): drive parameters
// and seek for the configured disks, every other function refused as a
// BIOS refuses it.

#include "platform/emu/machine.h"

#include "platform/emu/bios_data_area.h"

namespace emu {

namespace {

// The profiles of BIOSes measured on their own code (not DOSBox's).
bool real_bios(Firmware f) { return f == Firmware::seabios || f == Firmware::bochs || f == Firmware::xtbios; }

// The geometry a firmware reports for a disk: the real firmwares translate a
// disk of more than 1024 cylinders by doubling the heads (halving the
// cylinders) until the cylinders fit or the heads would pass 256.
Disk logical_geometry(const Disk& d, Firmware firmware) {
    Disk g = d;
    if (!real_bios(firmware)) return g;
    while (g.cylinders > 1024 && g.heads <= 128) {
        g.cylinders = static_cast<uint16_t>(g.cylinders / 2U);
        g.heads = static_cast<uint16_t>(g.heads * 2U);
    }
    return g;
}

// The highest cylinder a parameters reply gives, before it is cut to the
// 10 bits of CX.
uint16_t reported_highest(const Disk& g, Firmware firmware) {
    const uint16_t cylinders = g.cylinders > 1024 ? 1024 : g.cylinders;
    switch (firmware) {
        case Firmware::dosbox: return static_cast<uint16_t>((g.cylinders - 1U) & 0x3FFU);  // modulo 1024
        case Firmware::seabios:
        case Firmware::xtbios: return static_cast<uint16_t>(cylinders - 2U);  // keeps the last one back
        case Firmware::bochs:
        case Firmware::strict: break;
    }
    return static_cast<uint16_t>(cylinders - 1U);
}

}  // namespace

void Machine::int13(RegisterBlock& r, uint16_t& flags) {
    const Firmware firmware = config_.firmware;
    const bool real = real_bios(firmware);
    const uint8_t drive = r.dl();
    const bool fixed = (drive & 0x80U) != 0;
    const size_t index = drive & 0x7FU;
    DiskState* disk = (fixed && index < disks.size()) ? &disks[index] : nullptr;
    auto fail = [&](uint8_t status) {
        r.set_ah(status);
        flags |= pc::carry_flag;
    };
    // What a function the firmware does not have answers.
    const uint8_t unknown_function = firmware == Firmware::dosbox ? 0xFF : 0x01;
    switch (r.ah()) {
        case 0x08: {  // read drive parameters
            if (disk == nullptr) {
                // Every other register as it was: the real firmwares say
                // invalid parameter, the others drive parameter activity failed.
                fail(real ? 0x01 : 0x07);
                break;
            }
            const Disk g = logical_geometry(disk->geometry, firmware);
            const uint16_t highest = reported_highest(g, firmware);
            // The XT-IDE option ROM leaves AL as it was.
            if (firmware == Firmware::xtbios)
                r.set_ah(0);
            else
                r.ax = 0;
            if (!real) r.set_bl(0);
            r.set_ch(static_cast<uint8_t>(highest & 0xFFU));
            r.set_cl(static_cast<uint8_t>(((highest >> 2U) & 0xC0U) | (g.sectors & 0x3FU)));
            r.set_dh(static_cast<uint8_t>(g.heads - 1U));
            // DOSBox counts the disks mounted; the others give the count
            // the BIOS keeps at 0040:0075.
            r.set_dl(firmware == Firmware::dosbox
                         ? static_cast<uint8_t>(disks.size() > 255 ? 255 : disks.size())
                         : memory_[bda_disk_count]);
            break;
        }
        case 0x0C: {  // seek
            if (firmware == Firmware::dosbox) {
                fail(unknown_function);  // not implemented
                break;
            }
            if (disk == nullptr) {
                fail(0x01);
                break;
            }
            if (real) {
                r.set_ah(0);  // answered without a range check, nothing moves
                break;
            }
            const auto cylinder = static_cast<uint16_t>(r.ch() | ((r.cl() & 0xC0U) << 2U));
            // The drive reaches its last cylinder and the one beyond it that
            // parameters calls do not report (the landing cylinder).
            if (cylinder > disk->geometry.cylinders || r.dh() >= disk->geometry.heads) {
                fail(0x40);  // seek failed
                break;
            }
            disk->head_cylinder = cylinder;
            disk->head = r.dh();
            ++disk->seeks;
            r.set_ah(0);
            break;
        }
        case 0x15:  // disk type: the real firmwares give (cylinders - 1) x heads x sectors
            if (!real) {
                not_implemented();
                fail(unknown_function);
            } else if (disk == nullptr) {
                fail(0x01);
            } else {
                const Disk g = logical_geometry(disk->geometry, firmware);
                const uint32_t cylinders = g.cylinders > 1024 ? 1024 : g.cylinders;
                const uint32_t sectors = (cylinders - 1U) * g.heads * g.sectors;
                r.set_ah(0x03);  // a fixed disk
                r.cx = static_cast<uint16_t>(sectors >> 16U);
                r.dx = static_cast<uint16_t>(sectors & 0xFFFFU);
            }
            break;
        default:
            not_implemented();
            fail(unknown_function);
            break;
    }
    if (config_.disk_error) {
        r.set_ah(*config_.disk_error);
        flags |= pc::carry_flag;
    }
}

}  // namespace emu
