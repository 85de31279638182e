/*
 * Checks how the lobby database keeps started games: across a close and reopen, at the edges of
 * what it accepts, and in a file with an older table layout. MakeGame builds records that the
 * tests add and look up again by their Auth. Two tests work on a file under /tmp and unlink it at
 * their end, while the refusals use a database in memory. Lookups fill a record left
 * uninitialised, so an ASSERT on the result comes before its fields are read.
 */
#include "server/LobbyDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// PlayerCount takes the count as given, while names are written for LOBBY_GAME_PLAYERS slots at
// most. A count of 3 gives Racer1 to Racer3; a count one above the limit gives a record that
// claims too many players without writing past the array.
static LobbyStartedGame MakeGame(const char *auth, int count)
{
    LobbyStartedGame game = {};
    std::snprintf(game.Auth, sizeof(game.Auth), "%s", auth);
    game.RaceType = 2;
    game.When = 1797500000;
    game.PlayerCount = count;
    for (int i = 0; i < count && i < LOBBY_GAME_PLAYERS; ++i)
        std::snprintf(game.Players[i], sizeof(game.Players[i]), "Racer%d", i + 1);
    return game;
}

TEST(LobbyStartedGamesTest, AStartedGameOutlivesTheServerAndItsAuthIsKeptOnce)
{
    char path[] = "/tmp/vx-started-games-XXXXXX";
    // mkstemp makes the name unique by creating the file. The database uses that name plus .db, so
    // the empty placeholder is closed and removed.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string file = std::string(path) + ".db";
    unlink(path);

    LobbyDatabase *db = LobbyDatabaseOpen(file.c_str());
    ASSERT_NE(db, nullptr);
    const LobbyStartedGame game = MakeGame("0123456789abcdef0123456789ABCDEF", 3);
    EXPECT_EQ(LobbyDatabaseAddStartedGame(db, game), LOBBY_DB_OK);
    // The same Auth with two players: the lookup after the reopen still expects three, so the
    // refused record must not replace the first.
    EXPECT_EQ(LobbyDatabaseAddStartedGame(db, MakeGame("0123456789abcdef0123456789ABCDEF", 2)), LOBBY_DB_DUPLICATE);
    LobbyDatabaseClose(db);

    db = LobbyDatabaseOpen(file.c_str());
    ASSERT_NE(db, nullptr);
    LobbyStartedGame read;
    ASSERT_EQ(LobbyDatabaseFindStartedGame(db, game.Auth, &read), LOBBY_DB_OK);
    EXPECT_STREQ(read.Auth, game.Auth);
    EXPECT_EQ(read.RaceType, 2);
    EXPECT_EQ(read.When, 1797500000);
    ASSERT_EQ(read.PlayerCount, 3);
    EXPECT_STREQ(read.Players[0], "Racer1");
    EXPECT_STREQ(read.Players[2], "Racer3");
    EXPECT_EQ(LobbyDatabaseFindStartedGame(db, "ffffffffffffffffffffffffffffffff", &read), LOBBY_DB_NOT_FOUND);
    LobbyDatabaseClose(db);
    unlink(file.c_str());
}

TEST(LobbyStartedGamesTest, GamesWithoutPlayersTooManyOrABadNameAreRefused)
{
    LobbyDatabase *db = LobbyDatabaseOpen(":memory:");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(LobbyDatabaseAddStartedGame(db, MakeGame("a1", 0)), LOBBY_DB_ERROR);
    EXPECT_EQ(LobbyDatabaseAddStartedGame(db, MakeGame("a2", LOBBY_GAME_PLAYERS + 1)), LOBBY_DB_ERROR);
    LobbyStartedGame broken = MakeGame("a3", 2);
    // Stored names are parted by line breaks, as the older table's players text shows, so this one
    // name would read back as two.
    std::strcpy(broken.Players[1], "Ra\ncer");
    EXPECT_EQ(LobbyDatabaseAddStartedGame(db, broken), LOBBY_DB_ERROR);
    LobbyStartedGame empty = MakeGame("a4", 2);
    empty.Players[0][0] = 0;
    EXPECT_EQ(LobbyDatabaseAddStartedGame(db, empty), LOBBY_DB_ERROR);
    LobbyStartedGame read;
    EXPECT_EQ(LobbyDatabaseFindStartedGame(db, "a3", &read), LOBBY_DB_NOT_FOUND);
    // The limit itself is still accepted; one more was refused above.
    EXPECT_EQ(LobbyDatabaseAddStartedGame(db, MakeGame("a5", LOBBY_GAME_PLAYERS)), LOBBY_DB_OK);
    ASSERT_EQ(LobbyDatabaseFindStartedGame(db, "a5", &read), LOBBY_DB_OK);
    EXPECT_EQ(read.PlayerCount, LOBBY_GAME_PLAYERS);
    LobbyDatabaseClose(db);
}

// A database made before games kept their rank, track and laps, and results whether they counted:
// it opens with those columns added, its games unranked and its results counted, as they were.
TEST(LobbyStartedGamesTest, ADatabaseOfAnOlderServerGetsTheNewColumnsWithTheMeaningItsRowsHad)
{
    char path[] = "/tmp/vx-older-db-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string file = std::string(path) + ".db";
    unlink(path);
    // Plain SQLite writes the old tables, since LobbyDatabaseOpen would make them in the present
    // layout.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    const char *older =
        "CREATE TABLE started_games (auth TEXT PRIMARY KEY, race_type INTEGER NOT NULL, start_time INTEGER NOT NULL,"
        " players TEXT NOT NULL);"
        "CREATE TABLE recorded_results (auth TEXT PRIMARY KEY, places TEXT NOT NULL, recorded INTEGER NOT NULL);"
        "INSERT INTO started_games VALUES ('aa', 2, 1797500000, 'Ann\nBob\n');"
        "INSERT INTO recorded_results VALUES ('aa', '0:1,1:2', 1797500100);";
    EXPECT_EQ(sqlite3_exec(raw, older, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    // The first pass adds the columns; the second opens a file that has them already and must
    // neither fail nor change the rows.
    for (int open = 0; open < 2; ++open)
    {
        LobbyDatabase *db = LobbyDatabaseOpen(file.c_str());
        ASSERT_NE(db, nullptr) << open;
        LobbyStartedGame read;
        ASSERT_EQ(LobbyDatabaseFindStartedGame(db, "aa", &read), LOBBY_DB_OK);
        EXPECT_EQ(read.PlayerCount, 2);
        EXPECT_EQ(read.Ranked, 0);
        EXPECT_EQ(read.Laps, 0);
        EXPECT_TRUE(LobbyDatabaseResultRecorded(db, "aa"));
        // The older result counted: a game of the same players started close to it does not.
        EXPECT_EQ(LobbyDatabaseCountedPairingNear(db, "", 1797500000, 3600), 1);
        LobbyDatabaseClose(db);
    }
    unlink(file.c_str());
}
