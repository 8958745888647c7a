// The emulated PC's interrupt side: the vector table, hardware interrupts from
// the serial ports through the interrupt controller, and DOS critical errors
// with the INT 24h hook and its fail return.
#include "platform/critical_fail.h"
#include "platform/emu/machine.h"

#include <algorithm>

namespace emu {
namespace {

constexpr uint16_t routine_entry_segment = Machine::psp;
constexpr uint16_t routine_entry_first = 0xFE00;  // entries 8 bytes apart
constexpr pc::FarPointer critical_entry_address{0xFDF0, Machine::psp};

// Thrown by the fail return through the handler back to the DOS call.
struct CriticalFail {
    int16_t code;
};

// The disk calls that name a drive in DL (0 = the current drive, 1 = A:):
// get drive data (1Ch), drive parameter block (32h), free space (36h),
// current directory (47h).
bool drive_call(uint8_t function) {
    return function == 0x1C || function == 0x32 || function == 0x36 || function == 0x47;
}

// Their answer for a drive that is not there, and (measured on a DOS kernel)
// for one whose critical error the handler failed: 1Ch and 32h with
// AL = FFh, 36h with AX = FFFFh, 47h with carry and AX = 000Fh (invalid
// drive).
void drive_unusable(RegisterBlock& r, uint16_t& flags) {
    switch (r.ah()) {
        case 0x36: r.ax = 0xFFFF; break;
        case 0x47:
            r.ax = 0x000F;
            flags |= pc::carry_flag;
            break;
        default: r.set_al(0xFF); break;
    }
}

// The failed call's registers and flags as the program finds them.
uint16_t fail_return(RegisterBlock& r, uint16_t flags, int16_t code) {
    const CriticalFailReturn f = critical_fail_return(r.ax, code);
    r.ax = f.ax;
    return f.carry ? static_cast<uint16_t>(flags | pc::carry_flag) : flags;
}

// What DOS allows a critical-error handler to call.
bool allowed_in_handler(uint8_t function) {
    return (function >= 0x01 && function <= 0x0C) || function == 0x30 || function == 0x59;
}

}  // namespace

// --- vectors ---

pc::FarPointer Machine::vector(uint8_t number) const {
    const uint32_t a = 4U * number;
    return {static_cast<uint16_t>(memory_[a] | (memory_[a + 1] << 8U)),
            static_cast<uint16_t>(memory_[a + 2] | (memory_[a + 3] << 8U))};
}

void Machine::set_vector(uint8_t number, pc::FarPointer address) {
    write16(4U * number, address.offset);
    write16(4U * number + 2, address.segment);
}

std::optional<pc::FarPointer> Machine::routine_entry(pc::InterruptRoutine routine) {
    size_t index = 0;
    while (index < routines_.size() && routines_[index] != routine) ++index;
    if (index == routines_.size()) {
        if (routines_.size() == pc::interrupt_routine_slots) return std::nullopt;
        routines_.push_back(routine);
    }
    return pc::FarPointer{static_cast<uint16_t>(routine_entry_first + 8U * index), routine_entry_segment};
}

// The routine whose entry a vector holds, or null. The entry is found by its
// linear address, as the processor would reach it through any segment.
pc::InterruptRoutine Machine::routine_at(pc::FarPointer entry) const {
    const uint32_t address = linear(entry.segment, entry.offset);
    const uint32_t first = linear(routine_entry_segment, routine_entry_first);
    if (address < first || (address - first) % 8U != 0) return nullptr;
    const size_t index = (address - first) / 8U;
    return index < routines_.size() ? routines_[index] : nullptr;
}

// --- hardware interrupts ---

void Machine::update_irq_lines() {
    for (const Uart& u : uarts) pic.set_line(u.irq(), u.irq_line());
}

void Machine::receive_serial(int com_number, uint8_t byte, uint8_t errors) {
    note_activity();
    com(com_number).receive(byte, errors);
    update_irq_lines();
    take_interrupts();
}

// Enters the program's routine when vector number points to one: the
// processor pushes the flags, clears IF and enters; IRET puts the flags back.
// The entry disables interrupts only once the routine has returned: a
// routine that left them enabled (after its end of interrupt, say) can be
// interrupted there once more, on its own frame.
bool Machine::enter_routine(uint8_t number) {
    const pc::InterruptRoutine routine = routine_at(vector(number));
    if (routine == nullptr) return false;
    const bool was = interrupts_enabled;
    interrupts_enabled = false;
    struct Nesting {
        int& depth;
        ~Nesting() { --depth; }
    } nesting{routine_depth_};
    deepest_routine_nesting = std::max(deepest_routine_nesting, ++routine_depth_);
    routine();
    if (interrupts_enabled && pic.any_request()) take_interrupts();
    interrupts_enabled = was;
    return true;
}

void Machine::run_vector(uint8_t number) {
    if (enter_routine(number)) return;
    // The BIOS's handler of an unused hardware line ends the interrupt.
    const pc::FarPointer v = vector(number);
    if (v.segment == bios_irq.segment && v.offset == bios_irq.offset)
        pic.write(pic::command, pic::end_of_interrupt);
}

void Machine::take_interrupts() {
    while (interrupts_enabled && pic.any_request()) {
        const int irq = pic.next_request();
        if (irq < 0) return;
        pic.acknowledge(irq);
        const uint8_t number = pic.vector_for(irq);
        if (recording_) interrupts_taken.push_back(number);
        note_activity();
        run_vector(number);
        update_irq_lines();
    }
}

void Machine::poll_links() {
    // Bytes due on a connected line come into the receiver, each taken by
    // its interrupt (if the machine takes it) before the next one comes.
    // A link that waits for the receiver is held back while the receiver's
    // byte is not read, and is not asked again inside the interrupt routine
    // its byte started, so it loses nothing. A real line is asked at every
    // boundary, the interrupt routine's own included: a byte due before the
    // last was read overruns the receiver. (Nesting is bounded: an interrupt
    // in service is not taken again.)
    const bool nested = polling_links_;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{polling_links_, nested};
    polling_links_ = true;
    for (Uart& u : uarts) {
        if (u.link == nullptr || (nested && u.link->waits_for_receiver())) continue;
        // The far end sends while the port says it is ready (DTR).
        while (u.link != nullptr && (!u.holds_byte() || !u.link->waits_for_receiver()) &&
               (u.mcr() & 0x01U) != 0) {
            const std::optional<uint8_t> b = u.link->receive(u.bits_per_second(), u.bits_per_byte());
            if (!b) break;
            note_activity();
            u.receive(*b);
            update_irq_lines();
            take_interrupts();
        }
    }
}

// What the links that could hand the receiver a byte now have to say to a
// wait: their descriptors, and the time until a byte they hold is due.
void Machine::link_readiness(std::chrono::nanoseconds& limit, std::vector<int>& descriptors) const {
    for (const Uart& u : uarts) {
        if (u.link == nullptr || (u.mcr() & 0x01U) == 0 || (u.holds_byte() && u.link->waits_for_receiver()))
            continue;
        const SerialLink::Readiness r = u.link->readiness(u.bits_per_second(), u.bits_per_byte());
        if (r.descriptor >= 0) descriptors.push_back(r.descriptor);
        if (r.next_due) limit = std::min(limit, std::max(*r.next_due, std::chrono::nanoseconds{0}));
    }
}

void Machine::serve_boundary() {
    if (on_service) on_service();
    if (uarts[0].link != nullptr || uarts[1].link != nullptr) poll_links();
    if (interrupts_enabled && pic.any_request()) take_interrupts();  // mostly nothing to take
}

// --- Ctrl-Break ---

bool Machine::ctrl_break() {
    // The program reads keys with functions that DOS does not check for
    // Ctrl-C (06h, 07h), so the break comes in the key wait: INT 23h is
    // entered there, at once, whatever the Ctrl-Break checking flag says.
    for (const uint8_t number : {uint8_t{0x1B}, uint8_t{0x23}}) {
        if (routine_at(vector(number)) == nullptr) continue;
        if (recording_) interrupts_taken.push_back(number);
        note_activity();
        enter_routine(number);
        return true;
    }
    return false;
}

// --- critical errors ---

void Machine::set_critical_handler(pc::CriticalErrorHandler handler) { critical_handler_ = handler; }

pc::FarPointer Machine::critical_entry() const { return critical_entry_address; }

void Machine::critical_fail_return(int16_t code) {
    RegisterBlock r{};
    r.ax = 0x3000;
    interrupt(0x21, r, r);
    throw CriticalFail{code};
}

uint16_t Machine::critical_error(RegisterBlock& r, uint16_t device_word, uint16_t error_word,
                                 pc::FarPointer device_header) {
    const uint8_t function = r.ah();
    uint16_t flags = 0x0202;
    for (;;) {
        ++critical_errors;
        const pc::FarPointer v = vector(0x24);
        uint8_t action = 3;
        try {
            ++critical_depth_;
            if (v.segment == critical_entry_address.segment && v.offset == critical_entry_address.offset &&
                critical_handler_ != nullptr) {
                action = static_cast<uint8_t>(critical_handler_(device_word, error_word, device_header));
            } else if (const pc::InterruptRoutine routine = routine_at(v); routine != nullptr) {
                routine();  // a plain routine returns nothing: AL as DOS left it, fail
            } else {
                action = dos_critical_prompt(device_word, error_word);
            }
            --critical_depth_;
        } catch (const CriticalFail& fail) {
            // The handler discarded DOS's frame: the program resumes behind
            // its INT 21h with the result the fail return gives.
            --critical_depth_;
            return fail_return(r, flags, fail.code);
        } catch (...) {
            --critical_depth_;
            throw;
        }
        switch (action) {
            case 1: continue;  // retry: the call meets the error again
            case 2:            // abort: DOS ends the program
                throw ProgramExit{0};
            default:  // fail (an ignore is not allowed here and becomes fail)
                if (drive_call(function)) {
                    // The drive calls answer as for a drive DOS cannot use.
                    drive_unusable(r, flags);
                    return flags;
                }
                return fail_return(r, flags, 0x0053);  // 53h: fail on INT 24h
        }
    }
}

// DOS's own handler when no program handler is installed.
uint8_t Machine::dos_critical_prompt(uint16_t device_word, uint16_t error_word) {
    static const char* const messages[] = {
        "Write protect error", "Invalid unit", "Not ready",      "Invalid command",  "Data error",
        "Invalid request",     "Seek error",   "Unknown media",  "Sector not found", "Printer out of paper",
        "Write fault",         "Read fault",   "General failure"};
    const uint8_t code = static_cast<uint8_t>(error_word & 0xFFU);
    std::string text = "\r\n";
    text += code < 13 ? messages[code] : "General failure";
    text += (device_word & 0x0100U) != 0 ? " writing drive " : " reading drive ";
    text += static_cast<char>('A' + (device_word & 0xFFU));
    text += "\r\nAbort, Retry, Fail?";
    dos_write(1, text.data(), static_cast<uint16_t>(text.size()));
    for (;;) {
        const uint8_t k = *next_key(true);
        const uint8_t up = (k >= 'a' && k <= 'z') ? static_cast<uint8_t>(k - 32) : k;
        const char echo[3] = {static_cast<char>(k), '\r', '\n'};
        if (up == 'A' || up == 'R' || up == 'F') {
            dos_write(1, echo, 3);
            return up == 'A' ? 2 : (up == 'R' ? 1 : 3);
        }
    }
}

// The drive calls of the emulated DOS. The machine has no diskette drive
// unless it is set up for a critical error there: then A: is a drive that is
// there but not ready, and the read of its allocation table fails. A: without
// that, B: and every drive from D: on are not there, and DOS answers at once.
// The current drive and C: are left to the caller.
bool Machine::critical_disk_call(RegisterBlock& r, uint16_t& flags) {
    if (critical_depth_ > 0 && !allowed_in_handler(r.ah())) ++calls_refused_in_critical_handler;
    const uint8_t drive = r.dl();
    if (!drive_call(r.ah()) || drive == 0 || drive == 3) return false;
    if (drive == 1 && critical_error_code) {
        // AH as a DOS kernel hands it over for a diskette drive without a
        // diskette: reading, DOS area, fail, retry and ignore allowed.
        const uint16_t device_word = 0x3800;  // AL = 0: drive A:
        flags = critical_error(r, device_word, *critical_error_code, pc::FarPointer{0x0016, 0x0070});
        return true;
    }
    drive_unusable(r, flags);
    return true;
}

}  // namespace emu
