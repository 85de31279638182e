/*
 * Carries one stream connection, plain or under TLS, without blocking. SecureConnectionOpen parses
 * the target and prepares the socket and the TLS session; SecureConnectionPump, called repeatedly,
 * then moves the state through name lookup, connect and handshake. OpenSSL reaches the network
 * through a BIO over the connection's own NetSocket, so both kinds use the same socket calls.
 * Sending and receiving work in the two open states, and a TLS send passes through a one-message
 * buffer that the pump keeps flushing. Reset brings the record back to the start from whatever
 * state it is in.
 */
#include "net/lib/SecureConnection.h"

#include "net/lib/NameLookup.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSocket.h"

#include "base/core/PrintChannels.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <cstring>

// Read when a connection is opened, so a new path does not reach connections that already exist.
static char gAuthorityFile[512];
static bool gAuthorityRefusalSaid; // the current file's refusal was said
static BIO_METHOD *gSocketBioMethod;

int SecureSetAuthorityFile(const char *path)
{
    if (path == nullptr) path = "";
    if (std::strlen(path) >= sizeof(gAuthorityFile)) return -1;
    std::strcpy(gAuthorityFile, path);
    gAuthorityRefusalSaid = false;
    return 0;
}

const char *SecureAuthorityFile()
{
    return gAuthorityFile;
}

// OpenSSL reads and writes the NetSocket through this BIO, so the socket
// layer's non-blocking calls and result codes stay the only contact with the
// system. The reads are not recorded here: the owner records what the
// connection delivers.
static int SocketBioWrite(BIO *bio, const char *data, int length)
{
    BIO_clear_retry_flags(bio);
    const int result = SocketSend((NetSocket *)BIO_get_data(bio), data, length, 0, nullptr, 0);
    if (result > 0) return result;
    // The retry flag is what makes SSL_get_error report a wait; without it a full socket would
    // look like a failed link.
    if (result == NET_SOCKET_NOT_NOW) BIO_set_retry_write(bio);
    return -1;
}

static int SocketBioRead(BIO *bio, char *buffer, int size)
{
    BIO_clear_retry_flags(bio);
    const int result = SocketReceive((NetSocket *)BIO_get_data(bio), buffer, size, NET_RECEIVE_UNRECORDED, nullptr, nullptr);
    if (result > 0) return result;
    if (result == NET_SOCKET_NOT_NOW)
    {
        BIO_set_retry_read(bio);
        return -1;
    }
    return result == -1 ? 0 : -1;   // an orderly close reads as the end of the stream
}

static long SocketBioControl(BIO *, int command, long, void *)
{
    // OpenSSL flushes the BIO during the handshake and takes a refusal as an error. Nothing is
    // held back here, so a flush has nothing to do and succeeds.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

static int SocketBioCreate(BIO *bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

static BIO *NewSocketBio(NetSocket *socket)
{
    if (gSocketBioMethod == nullptr)
    {
        // The method table is made once and shared by later connections. It gets no destroy
        // callback, so freeing a BIO leaves the socket to Reset.
        gSocketBioMethod = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vexorun socket");
        if (gSocketBioMethod == nullptr) return nullptr;
        BIO_meth_set_write(gSocketBioMethod, SocketBioWrite);
        BIO_meth_set_read(gSocketBioMethod, SocketBioRead);
        BIO_meth_set_ctrl(gSocketBioMethod, SocketBioControl);
        BIO_meth_set_create(gSocketBioMethod, SocketBioCreate);
    }
    BIO *bio = BIO_new(gSocketBioMethod);
    if (bio != nullptr) BIO_set_data(bio, socket);
    return bio;
}

static bool IsDotted(const char *host)
{
    PlatformSocketAddress parsed;
    return ParseDottedAddress(&parsed, host) == 0;
}

// An authority file that cannot be loaded leaves every secure link unverifiable: said once each
// time the file is set, with OpenSSL's reason, so a login that then fails is not left unexplained.
static void SayAuthorityRefused()
{
    const unsigned long error = ERR_peek_last_error();
    if (gAuthorityRefusalSaid) return;
    gAuthorityRefusalSaid = true;
    const char *reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
    SysPrintAlert("vexorun: the certificate authority file \"%s\" could not be loaded (%s); secure connections to "
                  "the lobby will be refused\n",
                  gAuthorityFile, reason != nullptr ? reason : "no certificate in it");
}

// The TLS side of one connection: TLS 1.2 at least, the system's random
// source, trust in the one authority file, keys of 112-bit strength or more
// (RSA of 2048 bits and up), and the host checked by name (or by address for
// a dotted host) with SNI for names.
static bool StartTls(SecureConnection *connection)
{
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) return false;
    // Stored at once, as the session is below, so that after a failure the caller's Reset can free
    // what was made.
    connection->Context = context;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_security_level(context, 2);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // A failed load, or no file at all, does not stop the opening; without a trusted authority it
    // is the handshake that fails.
    if (gAuthorityFile[0] != 0 && SSL_CTX_load_verify_locations(context, gAuthorityFile, nullptr) != 1)
        SayAuthorityRefused();
    // Must follow SayAuthorityRefused, which takes its reason from this queue.
    ERR_clear_error();
    SSL *session = SSL_new(context);
    if (session == nullptr) return false;
    connection->Session = session;
    SSL_set_mode(session, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A certificate lists addresses apart from names, so a dotted host needs the address check;
    // SNI is defined for names and is left out for it.
    if (IsDotted(connection->HostName))
    {
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), connection->HostName) != 1) return false;
    }
    else
    {
        if (SSL_set1_host(session, connection->HostName) != 1) return false;
        SSL_set_tlsext_host_name(session, connection->HostName);
    }
    BIO *bio = NewSocketBio(connection->Socket);
    if (bio == nullptr) return false;
    // The session takes over the BIO, given once for both directions, and SSL_free releases it.
    SSL_set_bio(session, bio, bio);
    SSL_set_connect_state(session);
    return true;
}

static void FreeTls(SecureConnection *connection)
{
    if (connection->Session != nullptr)
    {
        // The closing alert is written through the socket, so this must come before SocketClose,
        // and it has a meaning just after a finished handshake. The peer's own alert is not waited
        // for.
        if (connection->State == SECURE_OPEN) SSL_shutdown(connection->Session);
        SSL_free(connection->Session);
    }
    if (connection->Context != nullptr) SSL_CTX_free(connection->Context);
    connection->Session = nullptr;
    connection->Context = nullptr;
    ERR_clear_error();
}

static void Reset(SecureConnection *connection)
{
    // Goes first, while State still tells whether the session was open and the socket it writes
    // through still exists.
    FreeTls(connection);
    if (connection->Socket != nullptr) SocketClose(connection->Socket);
    connection->Socket = nullptr;
    if (connection->Lookup != nullptr) NameLookupRelease(connection->Lookup);
    connection->Lookup = nullptr;
    connection->State = SECURE_CLOSED;
    connection->Closed = 1;
    connection->SendStart = 0;
    connection->SendEnd = 0;
}

SecureConnection *SecureConnectionCreate()
{
    SecureConnection *connection = (SecureConnection *)NetAlloc(sizeof(SecureConnection));
    if (connection != nullptr) std::memset(connection, 0, sizeof(*connection));
    return connection;
}

void SecureConnectionDestroy(SecureConnection *connection)
{
    if (connection == nullptr) return;
    Reset(connection);
    FreeMemoryThunk(connection);
}

int SecureConnectionOpen(SecureConnection *connection, int secure, const char *text, uint32_t address, int port)
{
    if (connection == nullptr) return -9;
    Reset(connection);
    connection->Secure = secure != 0;
    connection->Socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_STREAM, 0);
    if (connection->Socket == nullptr) return -9;

    if (text == nullptr) text = "";
    const char *colon = std::strchr(text, ':');
    size_t hostLength = colon != nullptr ? (size_t)(colon - text) : std::strlen(text);
    if (hostLength > kSecureHostLength) hostLength = kSecureHostLength;
    std::memcpy(connection->HostName, text, hostLength);
    connection->HostName[hostLength] = 0;

    uint32_t peer = 0;
    PlatformSocketAddress parsed;
    if (ParseDottedAddress(&parsed, connection->HostName) == 0) peer = SocketAddressHost(parsed);
    // A dotted host wins over the address passed in. With a name, a nonzero address spares the
    // lookup, while the certificate is still checked against the name.
    if (peer == 0) peer = address;

    int chosenPort = 0;
    if (colon != nullptr) chosenPort = std::atoi(colon + 1);
    // The port in the text comes first, then the argument, then the usual one: "host:8080" gives
    // 8080, while "host:x" reads as 0 and falls back.
    if (chosenPort <= 0 || chosenPort > 65535) chosenPort = port > 0 && port <= 65535 ? port : (secure ? 443 : 80);
    // The address stays 0 until a name is looked up.
    connection->Peer = SocketAddressMake(peer, (uint16_t)chosenPort);

    if (secure && !StartTls(connection))
    {
        Reset(connection);
        return -8;
    }
    if (peer != 0)
    {
        connection->State = SECURE_ADDRESS_KNOWN;
        return 0;
    }
    connection->Lookup = NameLookupStart(connection->HostName, 30000);
    // A lookup that cannot start still returns 0 from here; the failure shows in the state.
    connection->State = connection->Lookup != nullptr ? SECURE_RESOLVING : SECURE_HOST_NOT_FOUND;
    return 0;
}

int SecureConnectionClose(SecureConnection *connection)
{
    if (connection != nullptr) Reset(connection);
    return 0;
}

static bool IsRetry(int error)
{
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
}

static void FlushSend(SecureConnection *connection)
{
    if (connection->SendEnd <= connection->SendStart) return;
    // SSL_get_error also looks at the error queue, so an old entry there would turn a plain wait
    // into a failure.
    ERR_clear_error();
    const int written = SSL_write(connection->Session, connection->SendBuffer + connection->SendStart,
                                  connection->SendEnd - connection->SendStart);
    if (written > 0)
    {
        // With 1000 bytes waiting and 600 written, a later pump sends the last 400; then both
        // marks return to 0, which SecureConnectionSend reads as an empty buffer.
        connection->SendStart += written;
        if (connection->SendStart >= connection->SendEnd) connection->SendStart = connection->SendEnd = 0;
        return;
    }
    // On a wait the bytes and the marks stay as they are, since OpenSSL expects the retry to
    // repeat the same data.
    if (!IsRetry(SSL_get_error(connection->Session, written))) connection->Closed = 1;
    ERR_clear_error();
}

static void Handshake(SecureConnection *connection)
{
    ERR_clear_error();
    const int result = SSL_connect(connection->Session);
    if (result == 1)
    {
        connection->State = SECURE_OPEN;
        connection->Closed = 0;
        return;
    }
    if (IsRetry(SSL_get_error(connection->Session, result))) return;
    // The verify result separates a refused certificate from other failures, such as no common
    // protocol version.
    connection->State = SSL_get_verify_result(connection->Session) != X509_V_OK ? SECURE_CERTIFICATE_REJECTED
                                                                               : SECURE_HANDSHAKE_FAILED;
    ERR_clear_error();
}

void SecureConnectionPump(SecureConnection *connection)
{
    if (connection == nullptr) return;
    if (connection->State == SECURE_OPEN && connection->Socket != nullptr) FlushSend(connection);
    // The states are tested in order without an else, so one call can pass through several steps.
    if (connection->State == SECURE_RESOLVING)
    {
        const int status = NameLookupStatus(connection->Lookup);
        if (status != NAME_LOOKUP_PENDING)
        {
            // A resolved address of 0 counts as not found, since 0 stands for an unknown peer.
            if (status == NAME_LOOKUP_RESOLVED && connection->Lookup->Address != 0)
            {
                connection->Peer = SocketAddressMake(connection->Lookup->Address, SocketAddressPort(connection->Peer));
                connection->State = SECURE_ADDRESS_KNOWN;
            }
            else
                connection->State = SECURE_HOST_NOT_FOUND;
            NameLookupRelease(connection->Lookup);
            connection->Lookup = nullptr;
        }
    }
    if (connection->State == SECURE_ADDRESS_KNOWN)
    {
        const int result = SocketConnect(connection->Socket, &connection->Peer, sizeof(connection->Peer));
        // A non-blocking connect may report not now, which means under way; the next step asks the
        // socket how it went.
        connection->State = result < 0 && result != NET_SOCKET_NOT_NOW ? SECURE_CONNECT_FAILED : SECURE_CONNECTING;
    }
    if (connection->State == SECURE_CONNECTING)
    {
        const int stat = SocketInfo(connection->Socket, NET_TAG('s', 't', 'a', 't'), nullptr, nullptr);
        if (stat > 0)
        {
            connection->State = connection->Secure ? SECURE_HANDSHAKE : SECURE_PLAIN_OPEN;
            connection->Closed = 0;
        }
        else if (stat < 0 || connection->Socket->State < 0)
        {
            connection->State = SECURE_CONNECT_FAILED;
            connection->Closed = 1;
        }
    }
    if (connection->State == SECURE_HANDSHAKE) Handshake(connection);
}

int SecureConnectionSend(SecureConnection *connection, const void *data, int length)
{
    if (connection == nullptr || data == nullptr) return -1;
    if (length < 0) length = (int)std::strlen((const char *)data);
    // Longer messages are cut and the return value tells how much was taken, so the caller must
    // send the rest.
    if (length > kSecureSendMax) length = kSecureSendMax;
    if (connection->State == SECURE_PLAIN_OPEN)
        return SocketSend(connection->Socket, data, length, 0, nullptr, 0);
    if (connection->State != SECURE_OPEN || connection->Closed) return -1;
    if (length == 0) return 0;
    // The buffer holds one message at a time; 0 asks the caller to try again after a pump has
    // emptied it.
    if (connection->SendEnd != 0) return 0;
    std::memcpy(connection->SendBuffer, data, (size_t)length);
    connection->SendStart = 0;
    connection->SendEnd = length;
    FlushSend(connection);
    // The bytes count as taken once copied, even if none has left yet; a link that failed in the
    // flush shows at the next call.
    return length;
}

int SecureConnectionReceive(SecureConnection *connection, void *buffer, int size)
{
    if (connection == nullptr || buffer == nullptr || size <= 0) return -1;
    int result;
    if (connection->State == SECURE_PLAIN_OPEN)
    {
        result = SocketReceive(connection->Socket, buffer, size, NET_RECEIVE_UNRECORDED, nullptr, nullptr);
        if (result < 0)
        {
            connection->Closed = 1;
            result = -1;
        }
    }
    else if (connection->State == SECURE_OPEN)
    {
        ERR_clear_error();
        result = SSL_read(connection->Session, buffer, size);
        if (result <= 0)
        {
            const int error = SSL_get_error(connection->Session, result);
            if (!IsRetry(error)) connection->Closed = 1;
            // 0 means nothing yet, -1 a link that is over.
            result = connection->Closed ? -1 : 0;
            ERR_clear_error();
        }
    }
    else
        return -1;
    // Ends the data for callers that read it as a string; when it fills the buffer there is no
    // room and no terminator is added.
    if (result > 0 && result < size) ((uint8_t *)buffer)[result] = 0;
    return result;
}

int SecureConnectionInfo(SecureConnection *connection, uint32_t selector, void *address, int size)
{
    if (connection == nullptr) return -1;
    if (selector == NET_TAG('s', 't', 'a', 't'))
    {
        // States from SECURE_HOST_NOT_FOUND up count as failed, so the order of the enumeration
        // matters here.
        if (connection->State >= SECURE_HOST_NOT_FOUND) return -1;
        if (connection->State == SECURE_RESOLVING) return 0;
        if (connection->Socket == nullptr) return -1;
        if (connection->State != SECURE_OPEN && connection->State != SECURE_PLAIN_OPEN) return 0;
        if (connection->Closed) return -1;
        return SocketInfo(connection->Socket, selector, nullptr, nullptr);
    }
    if (connection->Socket == nullptr) return -1;
    int length = size;
    return SocketInfo(connection->Socket, selector, address, address != nullptr ? &length : nullptr);
}
