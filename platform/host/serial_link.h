// The far ends of the emulated serial ports on the Linux side: a TCP
// connection to a peer on 127.0.0.1, or a file of bytes to receive.
#pragma once

#include "platform/emu/uart.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace host {

// A far end on the Linux side.
class SerialLink : public emu::SerialLink {
  public:
    // Why bytes sent to an output file were not all written (a full disk);
    // empty when they were.
    [[nodiscard]] const std::string& send_error() const { return send_error_; }

  protected:
    void keep_send_error(const std::string& why) {
        if (send_error_.empty()) send_error_ = why;
    }

  private:
    std::string send_error_;
};

// The time a link paces its bytes by: std::chrono::steady_clock::now where
// none is given (a test gives a clock of its own).
using LinkClock = std::function<std::chrono::steady_clock::time_point()>;

// "tcp:PORT" connects to 127.0.0.1:PORT; "file:IN" receives the bytes of IN,
// "file:IN,OUT" also writes what the program sends to OUT. Received bytes
// arrive no faster than the line the program has set up would carry them,
// and are read as the program takes them (a FIFO, /dev/zero): at most 64 KiB
// ahead. Returns nullptr with a one-line reason when the link cannot be
// made.
std::unique_ptr<SerialLink> open_serial_link(const std::string& spec, std::string& error,
                                             LinkClock clock = {});

// Checks the form of a link description without opening anything.
bool valid_serial_spec(const std::string& spec, std::string& error);

}  // namespace host
