/*
 * Makes the lobby's certificates in a scratch folder and checks them with OpenSSL, as a connecting
 * client would. The first test reads the server certificate back from its file and asks which
 * hosts and addresses it matches. The second takes the CA certificate and its key, signs probe
 * certificates for chosen names and verifies them against a store that holds that CA alone. Both
 * depend on the optional extra address, a 32-bit number with the first byte highest, so 0x0A000005
 * is 10.0.0.5.
 */
#include "server/LobbyCertificates.h"

#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

namespace
{

// The server certificate's names: localhost and 127.0.0.1 always, and the
// address the server is to listen on when one is given.
TEST(LobbyCertificates, TheServerCertificateNamesLoopbackAndTheGivenAddress)
{
    struct Case
    {
        uint32_t Extra;
        // Ends with a null pointer, which is where the loop over the addresses stops.
        const char *Named[4];
        const char *NotNamed;
    };
    const Case cases[] = {
        {0, {"127.0.0.1", nullptr}, "10.0.0.5"},
        {0x0A000005, {"127.0.0.1", "10.0.0.5", nullptr}, "10.0.0.6"},
    };
    for (const Case &c : cases)
    {
        ScratchFolder folder;
        ASSERT_TRUE(LobbyCertificatesMake(folder.Path.c_str(), c.Extra, (folder.Path + "/offline-ca-key.pem").c_str()));
        const std::string path = folder.Path + "/" + kLobbyServerCertificateFile;
        FILE *file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        X509 *certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
        std::fclose(file);
        ASSERT_NE(certificate, nullptr);
        EXPECT_EQ(X509_check_host(certificate, "localhost", 0, 0, nullptr), 1);
        for (const char *const *address = c.Named; *address != nullptr; ++address)
            EXPECT_EQ(X509_check_ip_asc(certificate, *address, 0), 1) << *address;
        // Zero is a plain mismatch and OpenSSL reports errors as negative values, so a failed
        // check does not count as "not named".
        EXPECT_EQ(X509_check_ip_asc(certificate, c.NotNamed, 0), 0) << c.NotNamed;
        X509_free(certificate);
    }
}

// The CA vouches for the server's own names alone: a certificate its key
// signs for any other name fails verification, so that the key, if stolen,
// impersonates no other site to the players who trust the CA.
TEST(LobbyCertificates, TheAuthorityIsConstrainedToTheServersNames)
{
    ScratchFolder folder;
    const std::string keyPath = folder.Path + "/offline-ca-key.pem";
    ASSERT_TRUE(LobbyCertificatesMake(folder.Path.c_str(), 0x0A000005, keyPath.c_str()));
    FILE *file = std::fopen((folder.Path + "/" + kLobbyCaCertificateFile).c_str(), "r");
    ASSERT_NE(file, nullptr);
    X509 *ca = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    file = std::fopen(keyPath.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EVP_PKEY *caKey = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(caKey, nullptr);
    EVP_PKEY *leafKey = EVP_EC_gen("P-256");
    ASSERT_NE(leafKey, nullptr);
    struct Case
    {
        const char *Names;
        bool Verifies;
    };
    const Case cases[] = {
        {"DNS:localhost", true},       {"IP:127.0.0.1", true},        {"IP:10.0.0.5", true},
        {"DNS:bank.example", false},   {"IP:10.0.0.6", false},        {"DNS:localhost,DNS:evil.example", false},
    };
    for (const Case &c : cases)
    {
        X509 *leaf = X509_new();
        ASSERT_NE(leaf, nullptr);
        // Version fields count from zero, so 2 means X.509 v3, the version that may carry
        // extensions such as the names added below.
        X509_set_version(leaf, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(leaf), 7);
        // The validity starts a minute ago, so the probe is already valid when it is checked.
        X509_gmtime_adj(X509_getm_notBefore(leaf), -60);
        X509_gmtime_adj(X509_getm_notAfter(leaf), 3600);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(leaf), "O", MBSTRING_ASC, (const unsigned char *)"probe", -1, -1, 0);
        // The issuer must equal the CA's subject, or the verifier finds no chain to the CA and
        // fails for a reason other than the names.
        X509_set_issuer_name(leaf, X509_get_subject_name(ca));
        X509_set_pubkey(leaf, leafKey);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, ca, leaf, nullptr, nullptr, 0);
        X509_EXTENSION *names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, c.Names);
        ASSERT_NE(names, nullptr);
        // X509_add_ext stores a copy, so the extension made here is still ours to free.
        X509_add_ext(leaf, names, -1);
        X509_EXTENSION_free(names);
        // Signing comes last, because the signature covers the names, dates and key set before it.
        ASSERT_GT(X509_sign(leaf, caKey, EVP_sha256()), 0);
        X509_STORE *store = X509_STORE_new();
        // The store takes its own reference to the CA, so freeing the store in each round leaves
        // ca usable for the next.
        X509_STORE_add_cert(store, ca);
        X509_STORE_CTX *check = X509_STORE_CTX_new();
        X509_STORE_CTX_init(check, store, leaf, nullptr);
        EXPECT_EQ(X509_verify_cert(check) == 1, c.Verifies) << c.Names;
        // A refusal must come from the name constraints. A bad signature or date would also fail
        // to verify but gives another error. The entry with two names shows that one permitted
        // name does not carry a forbidden one.
        EXPECT_TRUE(c.Verifies || X509_STORE_CTX_get_error(check) == X509_V_ERR_PERMITTED_VIOLATION) << c.Names;
        X509_STORE_CTX_free(check);
        X509_STORE_free(store);
        X509_free(leaf);
    }
    EVP_PKEY_free(leafKey);
    EVP_PKEY_free(caKey);
    X509_free(ca);
}

} // namespace
