/*
 * Opens a terminal device for raw byte transfer that does not block, and moves bytes through the
 * file descriptor it returns. The port is that descriptor, so nothing is kept here between calls:
 * the line settings live in the driver and are read back from it. SerialPortOpen comes first and
 * SerialPortClose last, with reads, writes and waits in any order between. Reads and writes report
 * an empty or full driver as 0 and a failed line as -1.
 */
#include "platform/SerialPort.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{
speed_t SpeedOf(int baud)
{
    static const struct
    {
        int Baud;
        speed_t Speed;
    } kSpeeds[] = {{300, B300},       {1200, B1200},     {2400, B2400},     {4800, B4800},
                   {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto &s : kSpeeds)
        if (s.Baud == baud) return s.Speed;
    // B0 marks a rate that is not in the table. SerialPortOpen then leaves the speed alone, so a
    // Baud of 0 or 12345 keeps the driver's rate.
    return B0;
}

// Searches through SpeedOf, so each rate listed here must be in that table too: a missing one
// would yield B0 and match a line set to B0.
int BaudOf(speed_t speed)
{
    static const int kBauds[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    for (int b : kBauds)
        if (SpeedOf(b) == speed) return b;
    return 0;
}

bool NameAllowed(const char *device)
{
    if (device == nullptr || std::strncmp(device, "/dev/", 5) != 0) return false;
    return std::strstr(device, "..") == nullptr;
}
} // namespace

int SerialPortOpen(const char *device, const SerialPortSettings &settings)
{
    if (!NameAllowed(device)) return SERIAL_PORT_INVALID;
    // Checked before opening, so that no fifo or file is ever opened, and
    // again on the handle, so that nothing swapped in between is used.
    struct stat before;
    if (lstat(device, &before) != 0 || !S_ISCHR(before.st_mode)) return SERIAL_PORT_INVALID;
    // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the line from becoming
    // the controlling terminal of the process.
    const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return SERIAL_PORT_INVALID;
    struct stat after;
    if (fstat(fd, &after) != 0 || !S_ISCHR(after.st_mode) || after.st_rdev != before.st_rdev ||
        ioctl(fd, TIOCEXCL) != 0)
    {
        close(fd);
        return SERIAL_PORT_INVALID;
    }
    struct termios tio;
    if (tcgetattr(fd, &tio) != 0)
    {
        close(fd);
        return SERIAL_PORT_INVALID;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(tcflag_t)(CSTOPB | CSIZE);
    // CLOCAL ignores the modem status lines, so a cable without carrier detect works.
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(tcflag_t)(IXON | IXOFF | IXANY);
    // CRTSCTS is one flag for both directions, so either setting turns on both.
    if (settings.RtsHandshake || settings.CtsFlow)
        tio.c_cflag |= CRTSCTS;
    else
        tio.c_cflag &= ~(tcflag_t)CRTSCTS;
    // With VMIN and VTIME at 0 a read returns at once with what has arrived, so 0 bytes means an
    // idle line.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedOf(settings.Baud);
    if (speed != B0)
    {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
    {
        close(fd);
        return SERIAL_PORT_INVALID;
    }
    // Bytes that arrived under the earlier line settings would be garbage to the caller.
    tcflush(fd, TCIOFLUSH);
    return fd;
}

void SerialPortClose(int port)
{
    if (port < 0) return;
    tcflush(port, TCIOFLUSH);
    close(port);
}

void SerialPortPurge(int port)
{
    if (port >= 0) tcflush(port, TCIOFLUSH);
}

int SerialPortRead(int port, void *data, int capacity)
{
    if (port < 0 || capacity <= 0) return port < 0 ? -1 : 0;
    const ssize_t n = read(port, data, (size_t)capacity);
    if (n > 0) return (int)n;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    // A pseudo-terminal whose far end has not opened yet, or has gone, reads as EIO.
    return n == 0 ? 0 : -1;
}

int SerialPortWrite(int port, const void *data, int length)
{
    if (port < 0) return -1;
    if (length <= 0) return 0;
    const ssize_t n = write(port, data, (size_t)length);
    if (n >= 0) return (int)n;
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

int SerialPortWaitReadable(int port, int timeoutMs)
{
    if (port < 0) return -1;
    struct pollfd p = {port, POLLIN, 0};
    const int n = poll(&p, 1, timeoutMs);
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    // Tested before failing, because POLLIN and POLLHUP can be set together: the last bytes are
    // read before the hang-up is reported.
    if ((p.revents & POLLIN) != 0) return 1;
    return -1;
}

int SerialPortBaud(int port)
{
    struct termios tio;
    if (port < 0 || tcgetattr(port, &tio) != 0) return 0;
    return BaudOf(cfgetospeed(&tio));
}

bool SerialPortHardwareFlow(int port)
{
    struct termios tio;
    if (port < 0 || tcgetattr(port, &tio) != 0) return false;
    return (tio.c_cflag & CRTSCTS) != 0;
}

bool SerialPortOpenPseudo(int *controller, char *deviceName, int nameSize)
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    char name[64];
    // The terminator counts too: "/dev/pts/3" has 10 characters and needs a nameSize of at least
    // 11.
    if (ttyname_r(slave, name, sizeof(name)) != 0 || (int)std::strlen(name) + 1 > nameSize)
    {
        close(master);
        close(slave);
        return false;
    }
    // The other end is opened again by name; this handle only kept the pair alive.
    close(slave);
    struct termios tio;
    if (tcgetattr(master, &tio) == 0)
    {
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    std::snprintf(deviceName, (size_t)nameSize, "%s", name);
    *controller = master;
    return true;
}
