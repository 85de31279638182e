// Serial lines of the platform layer: a character device opened for raw,
// non-blocking byte transfer, and pseudo-terminal pairs that stand in for a
// cable in tests.
#pragma once
#include <cstdint>

// Line settings applied when a port opens.
struct SerialPortSettings
{
    int Baud;           // bits per second; 0 keeps the driver's rate
    bool RtsHandshake;  // RTS/CTS hardware flow control on the RTS side
    bool CtsFlow;       // output held while CTS is low
};

enum
{
    SERIAL_PORT_INVALID = -1,
};

// Opens a character device under /dev for reading and writing, exclusive,
// 8 data bits, one stop bit, binary, no software flow control, and applies
// the settings. A name outside /dev, one with "..", a link, or anything that
// is not a character device is refused. The port handle, or
// SERIAL_PORT_INVALID.
int SerialPortOpen(const char *device, const SerialPortSettings &settings);
// Restores nothing: drops both driver buffers and closes the handle.
void SerialPortClose(int port);
// Drops bytes waiting in both directions.
void SerialPortPurge(int port);
// Bytes read (0 when none waits), or -1 when the line failed.
int SerialPortRead(int port, void *data, int capacity);
// Bytes the driver took (0 when it is full), or -1 when the line failed.
int SerialPortWrite(int port, const void *data, int length);
// Waits up to timeoutMs for bytes to read: 1 when some wait, 0 when none
// came in time, -1 when the line hung up or failed.
int SerialPortWaitReadable(int port, int timeoutMs);
// The driver's current rate, or 0 when unknown; and whether RTS/CTS flow
// control is on. For checking what SerialPortOpen applied.
int SerialPortBaud(int port);
bool SerialPortHardwareFlow(int port);

// A pseudo-terminal pair: the controller handle (the far end of the cable)
// and the device name of the other end, to be opened with SerialPortOpen.
// False when the system has none to give.
bool SerialPortOpenPseudo(int *controller, char *deviceName, int nameSize);
