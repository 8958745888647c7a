// The file links of the serial ports (--serial1 file:IN[,OUT]): IN is read as
// the program takes its bytes, so that a FIFO holds nothing up and a file
// without end (/dev/zero) takes no more memory than a buffer; a failed write
// to OUT is kept for the run to report.
#include "platform/host/serial_link.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// A line so fast that every byte is due at once.
constexpr uint32_t fast_line = 4000000000U;

class FifoLink : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/serial-link-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fifo_ = dir_ + "/fifo";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    }
    void TearDown() override {
        ::unlink(fifo_.c_str());
        ::rmdir(dir_.c_str());
    }
    // Writes text into the FIFO as a writer that comes and goes.
    void write_fifo(const std::string& text) const {
        const int fd = ::open(fifo_.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    // The bytes the link delivers within a few seconds, up to count.
    static std::string take(emu::SerialLink& link, size_t count) {
        std::string got;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < count && std::chrono::steady_clock::now() < give_up) {
            if (const std::optional<uint8_t> b = link.receive(fast_line, 10))
                got.push_back(static_cast<char>(*b));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }
    std::string dir_;
    std::string fifo_;
};

TEST_F(FifoLink, AFifoIsReadAsItsWritersSend) {
    // Opened before any writer is there: the start is not held up.
    std::string error;
    const std::unique_ptr<host::SerialLink> link = host::open_serial_link("file:" + fifo_, error);
    ASSERT_NE(link, nullptr) << error;
    EXPECT_FALSE(link->receive(fast_line, 10));
    write_fifo("hi");
    EXPECT_EQ(take(*link, 2), "hi");
    // With its writer gone, a FIFO polls as hung up: no descriptor to wait
    // on, but a writer that comes later is read all the same.
    EXPECT_FALSE(link->receive(fast_line, 10));
    EXPECT_EQ(link->readiness(fast_line, 10).descriptor, -1);
    write_fifo("again");
    EXPECT_EQ(take(*link, 5), "again");
}

// Bytes that come while the program waits on the link's descriptor come at
// the line's pace from then on, not in a burst for the time it waited.
TEST_F(FifoLink, BytesAfterAWaitComeAtTheLinesPace) {
    // The link's time is the test's: a wait of 200 ms, then the line's pace.
    std::chrono::steady_clock::time_point now{};
    std::string error;
    const std::unique_ptr<host::SerialLink> link =
        host::open_serial_link("file:" + fifo_, error, [&now] { return now; });
    ASSERT_NE(link, nullptr) << error;
    constexpr uint32_t slow_line = 300;  // 10 bits a byte: 33.3 ms each
    const int writer = ::open(fifo_.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(link->receive(slow_line, 10));
    EXPECT_GE(link->readiness(slow_line, 10).descriptor, 0);  // a writer there: the FIFO to wait on
    now += std::chrono::milliseconds(200);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    EXPECT_EQ(link->receive(slow_line, 10), std::optional<uint8_t>{'a'});
    EXPECT_FALSE(link->receive(slow_line, 10)) << "the next byte is due a byte time later";
    now += std::chrono::milliseconds(33);
    EXPECT_FALSE(link->receive(slow_line, 10)) << "33 ms: not a whole byte time yet";
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(link->receive(slow_line, 10), std::optional<uint8_t>{'b'});
    now += std::chrono::milliseconds(34);
    EXPECT_EQ(link->receive(slow_line, 10), std::optional<uint8_t>{'c'});
    ::close(writer);
}

TEST_F(FifoLink, AFifoWithoutAReaderIsRefusedAsOutput) {
    std::string error;
    EXPECT_EQ(host::open_serial_link("file:/dev/null," + fifo_, error), nullptr);
    EXPECT_NE(error.find("a FIFO with no reader"), std::string::npos) << error;
}

TEST(SerialLink, AFileWithoutEndIsReadAsTaken) {
    std::string error;
    const std::unique_ptr<host::SerialLink> link = host::open_serial_link("file:/dev/zero", error);
    ASSERT_NE(link, nullptr) << error;
    // More than any buffer: the bytes keep coming as they are taken.
    for (int i = 0; i < 300000; ++i) {
        const std::optional<uint8_t> b = link->receive(fast_line, 10);
        ASSERT_TRUE(b) << "byte " << i;
        EXPECT_EQ(*b, 0);
    }
    EXPECT_TRUE(link->readiness(fast_line, 10).next_due) << "a byte held, due now";
}

TEST(SerialLink, AFailedWriteToTheOutputIsKept) {
    std::string error;
    const std::unique_ptr<host::SerialLink> link = host::open_serial_link("file:/dev/null,/dev/full", error);
    ASSERT_NE(link, nullptr) << error;
    EXPECT_EQ(link->send_error(), "");
    link->send('x');
    EXPECT_NE(link->send_error().find("/dev/full: not all written (No space left on device)"),
              std::string::npos)
        << link->send_error();
}

}  // namespace
