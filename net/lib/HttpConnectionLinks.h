#pragma once
// The stream operations the HTTP client and the HTTP file fetch use on their
// connection. The neutral links are the secure connection's own calls, with
// the outside data (the connection status and every receive) passed through
// the recording links; tests and fuzz targets install links that play a
// server's bytes without a socket.
#include <cstdint>

struct SecureConnection;

struct HttpConnectionLinks
{
    SecureConnection *(*Create)();
    void (*Destroy)(SecureConnection *connection);
    // As SecureConnectionOpen (secure flag, host text with optional ":port", preset address, port).
    int (*Open)(SecureConnection *connection, int secure, const char *host, uint32_t address, int port);
    int (*Close)(SecureConnection *connection);
    void (*Pump)(SecureConnection *connection);
    // Positive once usable, 0 while connecting, negative when failed.
    int (*Status)(SecureConnection *connection);
    // Bytes taken, 0 not now, negative on error.
    int (*Send)(SecureConnection *connection, const void *data, int length);
    // Bytes read, 0 nothing yet, -1 peer closed, other negative errors.
    int (*Receive)(SecureConnection *connection, void *buffer, int size);
};

extern HttpConnectionLinks gHttpConnectionLinks;
// The neutral links.
void HttpResetConnectionLinks();
