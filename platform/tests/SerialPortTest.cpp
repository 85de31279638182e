/*
 * Checks the serial line functions over a pseudo terminal, so no real port is needed. A Pseudo
 * holds the controlling end and the line's name; SerialPortOpen opens the line by that name, and
 * bytes written at one end are read at the other. The first test covers settings and traffic, the
 * second the names that must be refused. The descriptor of the controlling end has to stay open as
 * long as the line is in use.
 */
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Controller starts at -1, so a test that asserts it is not negative stops before it uses Name
// when no pair was made.
struct Pseudo
{
    int Controller = -1;
    char Name[64] = {};
    Pseudo() { SerialPortOpenPseudo(&Controller, Name, sizeof(Name)); }
    ~Pseudo()
    {
        if (Controller >= 0) close(Controller);
    }
};
} // namespace

TEST(SerialPortTest, OpensTheLineWithRateAndFlowControlAndCarriesBytesBothWays)
{
    Pseudo pair;
    ASSERT_GE(pair.Controller, 0);
    const int port = SerialPortOpen(pair.Name, SerialPortSettings{19200, true, false});
    ASSERT_NE(port, SERIAL_PORT_INVALID) << pair.Name;
    EXPECT_EQ(SerialPortBaud(port), 19200);
    EXPECT_TRUE(SerialPortHardwareFlow(port));
    // Nothing waits yet: a read answers at once with nothing.
    char buffer[16];
    EXPECT_EQ(SerialPortRead(port, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(SerialPortWaitReadable(port, 10), 0);
    // Raw mode: CR, LF and a zero byte pass unchanged.
    const char sent[] = {'G', 13, 10, 0, 'S'};
    ASSERT_EQ(SerialPortWrite(pair.Controller, sent, 5), 5);
    ASSERT_EQ(SerialPortWaitReadable(port, 2000), 1);
    ASSERT_EQ(SerialPortRead(port, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), std::string(sent, 5));
    ASSERT_EQ(SerialPortWrite(port, "ok", 2), 2);
    ASSERT_EQ(SerialPortWaitReadable(pair.Controller, 2000), 1);
    ASSERT_EQ(SerialPortRead(pair.Controller, buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "ok");
    SerialPortClose(port);
    // The same line opened a second time: 9600 without flow control must replace the 19200 with it
    // that the first open set.
    const int again = SerialPortOpen(pair.Name, SerialPortSettings{9600, false, false});
    ASSERT_NE(again, SERIAL_PORT_INVALID);
    EXPECT_EQ(SerialPortBaud(again), 9600);
    EXPECT_FALSE(SerialPortHardwareFlow(again));
    SerialPortClose(again);
}

TEST(SerialPortTest, RefusesAnythingButATerminalDeviceUnderDev)
{
    Pseudo pair;
    ASSERT_GE(pair.Controller, 0);
    const std::string pts(pair.Name);
    const std::string file = "/tmp/vx_serial_" + std::to_string(getpid());
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string fifo = "/dev/shm/vx_serial_fifo_" + std::to_string(getpid());
    const bool haveFifo = mkfifo(fifo.c_str(), 0600) == 0;
    // For a line named /dev/pts/3 this gives /dev/pts/../pts/3, which the system resolves to the
    // very same device, so it is the spelling alone that is refused.
    const std::string twisted = "/dev/pts/../pts/" + pts.substr(pts.rfind('/') + 1);
    const std::string link = "/dev/shm/vx_serial_link_" + std::to_string(getpid());
    const bool haveLink = symlink(pair.Name, link.c_str()) == 0;
    const struct
    {
        std::string Name;
        bool Present;
    } kCases[] = {
        {file, true},        // a plain file outside /dev
        {"/dev/null", true}, // a character device that is no terminal
        {"/dev/shm", true},  // a folder
        {fifo, haveFifo},    // a fifo under /dev
        {twisted, true},     // the terminal, reached through ".."
        {link, haveLink},    // the terminal, reached through a link
        {"/dev/vx_no_such_line", true},
        {"", true},
        {"pts/0", true},
    };
    for (const auto &c : kCases)
    {
        // A fifo or link that could not be made is left out: its name would then be refused for
        // not existing, which proves nothing about its kind.
        if (!c.Present) continue;
        EXPECT_EQ(SerialPortOpen(c.Name.c_str(), SerialPortSettings{19200, false, false}), SERIAL_PORT_INVALID)
            << c.Name;
    }
    EXPECT_EQ(SerialPortOpen(nullptr, SerialPortSettings{}), SERIAL_PORT_INVALID);
    // The line itself still opens by its own name.
    const int port = SerialPortOpen(pair.Name, SerialPortSettings{});
    // Opening the line here shows that the refusals of the twisted name and the link were not due
    // to the device.
    EXPECT_NE(port, SERIAL_PORT_INVALID);
    SerialPortClose(port);
    std::remove(file.c_str());
    if (haveFifo) std::remove(fifo.c_str());
    if (haveLink) std::remove(link.c_str());
}
