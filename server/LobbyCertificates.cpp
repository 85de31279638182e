/*
 * Makes a lobby server's key material in one run: two RSA keys, a self-signed CA certificate and a
 * server certificate signed with the CA key. LobbyCertificatesMake checks the folder and the
 * target files first, builds everything in memory and writes only once both certificates are
 * signed. MakeCertificate returns its certificate unsigned, so that the server's further
 * extensions can be added before the signature covers them. An ok flag runs through the OpenSSL
 * steps: the first failure skips the rest, and one block at the end frees the objects.
 */
#include "server/LobbyCertificates.h"

#include "net/lib/NetAddress.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

const char kLobbyCaCertificateFile[] = "lobby-ca.pem";
const char kLobbyServerCertificateFile[] = "lobby-server.pem";
const char kLobbyServerKeyFile[] = "lobby-server-key.pem";
const char kLobbyDatabaseFile[] = "lobby.db";

static const long kCaDays = 3650;
static const long kServerDays = 825;

static void PrintOpenSslError(const char *what)
{
    char text[256];
    // ERR_get_error takes the oldest queued error, so the text names the first failure and not one
    // that followed from it.
    ERR_error_string_n(ERR_get_error(), text, sizeof(text));
    std::fprintf(stderr, "vexorun-lobby: %s: %s\n", what, text);
}

static bool AddExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context gives the key identifier extensions the subject and issuer to work from, so the
    // certificate must have its public key before this is called.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) return false;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not the call
    // succeeds.
    const bool ok = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

// A certificate for key named commonName, valid from now for days, with a
// random serial, issued by issuer (itself when null); signed afterwards.
static X509 *MakeCertificate(EVP_PKEY *key, const char *commonName, long days, X509 *issuer,
                             const char *constraints)
{
    X509 *certificate = X509_new();
    if (certificate == nullptr) return nullptr;
    uint8_t serial[16];
    BIGNUM *number = nullptr;
    bool ok = RAND_bytes(serial, sizeof(serial)) == 1;
    // With the top bit clear, the serial's DER integer needs no leading zero byte and stays within
    // 16 bytes.
    serial[0] &= 0x7F;
    if (ok) number = BN_bin2bn(serial, sizeof(serial), nullptr);
    ok = ok && number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate)) != nullptr;
    BN_free(number);
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    ok = ok && X509_set_version(certificate, 2) == 1;
    // Starting 300 seconds back lets a client whose clock is up to five minutes slow accept a new
    // certificate.
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(certificate), -300) != nullptr;
    // 3650 days are 315,360,000 seconds, which fits even a 32-bit long; there the product would
    // overflow above 24,855 days.
    ok = ok && X509_gmtime_adj(X509_getm_notAfter(certificate), days * 24 * 3600) != nullptr;
    ok = ok && X509_set_pubkey(certificate, key) == 1;
    // This name belongs to the certificate: the entries are added in place and it is not freed
    // here. Both must be in before the issuer name is set, because a self-signed certificate
    // copies its issuer from it.
    X509_NAME *name = X509_get_subject_name(certificate);
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, (const unsigned char *)"vexorun lobby", -1, -1, 0) == 1;
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char *)commonName, -1, -1, 0) == 1;
    ok = ok && X509_set_issuer_name(certificate, issuer != nullptr ? X509_get_subject_name(issuer) : name) == 1;
    X509 *signer = issuer != nullptr ? issuer : certificate;
    ok = ok && AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    // The authority identifier is taken from the signer's subject key identifier. For the
    // self-signed CA that is the one added just above, so the order matters.
    ok = ok && AddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    if (issuer == nullptr)
    {
        // A path length of 0 lets this CA sign end certificates but no further CA beneath it.
        ok = ok && AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        ok = ok && AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && AddExtension(certificate, signer, NID_name_constraints, constraints);
    }
    if (!ok)
    {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

static bool SignCertificate(X509 *certificate, EVP_PKEY *issuerKey)
{
    // X509_sign returns the signature's size on success, hence the test for more than 0 and not
    // for 1.
    return X509_sign(certificate, issuerKey, EVP_sha256()) > 0;
}

// Writes a PEM file that must not exist yet, readable by its owner only when
// it holds a key.
static bool WritePemAt(const char *path, X509 *certificate, EVP_PKEY *key)
{
    // O_EXCL refuses a path that has appeared since AnyExists looked. The mode is given at
    // creation, so a key file is not readable by others even for a moment.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, key != nullptr ? 0600 : 0644);
    FILE *f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (f == nullptr)
    {
        // Saved first, because close may change errno before the message is printed.
        const int error = errno;
        if (fd >= 0) close(fd);
        std::fprintf(stderr, "vexorun-lobby: cannot create %s: %s\n", path, std::strerror(error));
        return false;
    }
    const bool ok = certificate != nullptr ? PEM_write_X509(f, certificate) == 1
                                           : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose stands first so that the file is closed even after a failed write; it also reports
    // errors that only show when the buffer is flushed.
    return std::fclose(f) == 0 && ok;
}

static bool WritePem(const char *folder, const char *file, X509 *certificate, EVP_PKEY *key)
{
    char path[1024];
    std::snprintf(path, sizeof(path), "%s/%s", folder, file);
    return WritePemAt(path, certificate, key);
}

static bool Exists(const char *path)
{
    struct stat info;
    // A stat that fails for whatever reason counts as absent; the exclusive create in WritePemAt
    // decides in the end.
    if (stat(path, &info) != 0) return false;
    std::fprintf(stderr, "vexorun-lobby: %s exists already; the folder is set up\n", path);
    return true;
}

static bool AnyExists(const char *folder, const char *caKeyPath)
{
    // The database is not written here, but its presence alone marks the folder as set up.
    const char *files[] = {kLobbyCaCertificateFile, kLobbyServerCertificateFile, kLobbyServerKeyFile,
                           kLobbyDatabaseFile};
    for (const char *file : files)
    {
        char path[1024];
        std::snprintf(path, sizeof(path), "%s/%s", folder, file);
        if (Exists(path)) return true;
    }
    return Exists(caKeyPath);
}

bool LobbyCertificatesMake(const char *folder, uint32_t extraAddress, const char *caKeyPath)
{
    // A folder that cannot hold the files is named with the system's reason before any key is made.
    struct stat info;
    if (stat(folder, &info) != 0)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot use %s: %s\n", folder, std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        std::fprintf(stderr, "vexorun-lobby: cannot use %s: %s\n", folder, std::strerror(ENOTDIR));
        return false;
    }
    if (AnyExists(folder, caKeyPath)) return false;
    // The server's names, and the CA's constraints that permit those alone.
    char names[128] = "DNS:localhost,IP:127.0.0.1";
    char constraints[256] = "critical,permitted;DNS:localhost,permitted;IP:127.0.0.1/255.255.255.255";
    // The loopback address is in both lists already. Another address goes into both, since a name
    // outside the constraints would make the server's certificate fail verification.
    if (extraAddress != 0 && extraAddress != 0x7F000001)
    {
        char dotted[20];
        FormatHostAddress(extraAddress, dotted, sizeof(dotted));
        std::snprintf(names + std::strlen(names), sizeof(names) - std::strlen(names), ",IP:%s", dotted);
        std::snprintf(constraints + std::strlen(constraints), sizeof(constraints) - std::strlen(constraints),
                      ",permitted;IP:%s/255.255.255.255", dotted);
    }

    EVP_PKEY *caKey = EVP_RSA_gen(2048);
    EVP_PKEY *serverKey = EVP_RSA_gen(2048);
    X509 *ca = nullptr;
    X509 *server = nullptr;
    bool ok = caKey != nullptr && serverKey != nullptr;
    if (!ok) PrintOpenSslError("cannot make the keys");
    if (ok)
    {
        ca = MakeCertificate(caKey, "vexorun lobby CA", kCaDays, nullptr, constraints);
        ok = ca != nullptr && SignCertificate(ca, caKey);
        if (!ok) PrintOpenSslError("cannot make the CA certificate");
    }
    if (ok)
    {
        server = MakeCertificate(serverKey, "localhost", kServerDays, ca, nullptr);
        // The signature comes last because it covers the extensions; adding one afterwards would
        // invalidate it.
        ok = server != nullptr && AddExtension(server, ca, NID_basic_constraints, "critical,CA:FALSE") &&
             AddExtension(server, ca, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
             AddExtension(server, ca, NID_ext_key_usage, "serverAuth") &&
             AddExtension(server, ca, NID_subject_alt_name, names) && SignCertificate(server, caKey);
        if (!ok) PrintOpenSslError("cannot make the server certificate");
    }
    // The chain stops at the first failed write. Files already written stay, and a later run
    // refuses to start until they are removed.
    ok = ok && WritePemAt(caKeyPath, nullptr, caKey) && WritePem(folder, kLobbyCaCertificateFile, ca, nullptr) &&
         WritePem(folder, kLobbyServerKeyFile, nullptr, serverKey) &&
         WritePem(folder, kLobbyServerCertificateFile, server, nullptr);
    // The free functions accept null, so this block serves the paths where a key or certificate
    // was not made.
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    return ok;
}
