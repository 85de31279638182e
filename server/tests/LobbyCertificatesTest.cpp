#include "server/LobbyCertificates.h"

#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

namespace
{

// The server certificate's names: the three loopback names always, and the
// address the server is to listen on when one is given.
TEST(LobbyCertificates, TheServerCertificateNamesLoopbackAndTheGivenAddress)
{
    struct Case
    {
        uint32_t Extra;
        const char *Named[4];
        const char *NotNamed;
    };
    const Case cases[] = {
        {0, {"127.0.0.1", "::1", nullptr}, "10.0.0.5"},
        {0x0A000005, {"127.0.0.1", "::1", "10.0.0.5", nullptr}, "10.0.0.6"},
    };
    for (const Case &c : cases)
    {
        ScratchFolder folder;
        ASSERT_TRUE(LobbyCertificatesMake(folder.Path.c_str(), c.Extra));
        const std::string path = folder.Path + "/" + kLobbyServerCertificateFile;
        FILE *file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        X509 *certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
        std::fclose(file);
        ASSERT_NE(certificate, nullptr);
        EXPECT_EQ(X509_check_host(certificate, "localhost", 0, 0, nullptr), 1);
        for (const char *const *address = c.Named; *address != nullptr; ++address)
            EXPECT_EQ(X509_check_ip_asc(certificate, *address, 0), 1) << *address;
        EXPECT_EQ(X509_check_ip_asc(certificate, c.NotNamed, 0), 0) << c.NotNamed;
        X509_free(certificate);
    }
}

} // namespace
