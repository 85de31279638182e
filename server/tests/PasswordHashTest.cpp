/*
 * Checks that password hashes can be made and verified, and that verification depends on the
 * password, the salt and the cost text together. The tests make a real hash, copy it, damage one
 * part of the copy and expect the right password to fail. Low costs from 4 to 6 keep the scrypt
 * runs short.
 */
#include "server/PasswordHash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(PasswordHash, OnlyTheSamePasswordVerifiesAndEachHashHasItsOwnSalt)
{
    PasswordHash first, second;
    ASSERT_TRUE(PasswordHashMake("GoodPass1", 6, &first));
    ASSERT_TRUE(PasswordHashMake("GoodPass1", 6, &second));
    // The cost passed in, 6, becomes the first number of the text; verification reads it back from
    // there.
    EXPECT_STREQ(first.Kdf, "scrypt$6$8$1");
    EXPECT_NE(std::memcmp(first.Salt, second.Salt, PASSWORD_SALT_BYTES), 0);
    EXPECT_NE(std::memcmp(first.Hash, second.Hash, PASSWORD_HASH_BYTES), 0);
    EXPECT_TRUE(PasswordHashVerify("GoodPass1", first));
    EXPECT_TRUE(PasswordHashVerify("GoodPass1", second));
    const char *wrong[] = {"GoodPass2", "goodpass1", "GoodPass", "", "GoodPass1 "};
    for (const char *w : wrong) EXPECT_FALSE(PasswordHashVerify(w, first)) << w;
    EXPECT_FALSE(PasswordHashVerify(nullptr, first));
}

TEST(PasswordHash, TheStoredSaltAndCostTakePartInTheHash)
{
    PasswordHash stored;
    ASSERT_TRUE(PasswordHashMake("GoodPass1", 5, &stored));
    PasswordHash moved = stored;
    // A single flipped bit in the salt is enough to change the whole hash.
    moved.Salt[0] ^= 1;
    EXPECT_FALSE(PasswordHashVerify("GoodPass1", moved));
    PasswordHash cheaper = stored;
    std::strcpy(cheaper.Kdf, "scrypt$4$8$1");
    EXPECT_FALSE(PasswordHashVerify("GoodPass1", cheaper));
}

TEST(PasswordHash, ParameterTextsThatCannotBeTrustedNeverMatch)
{
    PasswordHash stored;
    ASSERT_TRUE(PasswordHashMake("GoodPass1", 4, &stored));
    const char *texts[] = {"", "scrypt$", "scrypt$4$8", "scrypt$4$8$1x", "bcrypt$4$8$1", "scrypt$0$8$1",
                           "scrypt$21$8$1", "scrypt$4$0$1", "scrypt$4$17$1", "scrypt$4$8$5", "scrypt$-4$8$1"};
    for (const char *text : texts)
    {
        PasswordHash damaged = stored;
        // Clearing the field first leaves no remains of the longer original text behind a short
        // one.
        std::memset(damaged.Kdf, 0, sizeof(damaged.Kdf));
        std::strcpy(damaged.Kdf, text);
        EXPECT_FALSE(PasswordHashVerify("GoodPass1", damaged)) << text;
    }
    PasswordHash unterminated = stored;
    // With no terminator in the field, the reader has to stop at the field's size.
    std::memset(unterminated.Kdf, '9', sizeof(unterminated.Kdf));
    EXPECT_FALSE(PasswordHashVerify("GoodPass1", unterminated));
    PasswordHash refused;
    // Making refuses the same costs, 0 and 21, that the texts above fail with.
    EXPECT_FALSE(PasswordHashMake("GoodPass1", 0, &refused));
    EXPECT_FALSE(PasswordHashMake("GoodPass1", 21, &refused));
}

} // namespace
