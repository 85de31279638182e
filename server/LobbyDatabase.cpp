/*
 * Keeps the lobby's lasting data in one SQLite file and turns SQLite's outcomes into the lobby's
 * own result codes. Opening checks the file, creates missing tables and columns and only then
 * hands out the handle that the other functions take. An operation usually prepares a statement,
 * binds its values by position from 1, steps it, copies the row into the caller's record and
 * finalizes the statement. The functions share one connection, and with it the last error code,
 * the change count, the last row id and the current transaction, so these are read before another
 * statement replaces them.
 */
#include "server/LobbyDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Owns the connection. LobbyDatabaseOpen allocates it with calloc, so LobbyDatabaseClose releases
// it with free, not delete.
struct LobbyDatabase
{
    sqlite3 *Handle;
};

// Runs at each open, not just the first: SQLite keeps foreign_keys per connection, and without it
// deleting a persona would leave its statistics, aux record and points behind. Because of IF NOT
// EXISTS, a column edited here never reaches a database that already has the table; later columns
// belong in AddMissingColumns, which adds them to new databases too. NOCASE columns compare and
// stay unique without regard to ASCII case, so "Ann" and "ann" are one name. Tables that hold a
// persona by name, or a reporter's id, carry no reference, so their rows outlive the persona.
static const char kSchema[] =
    "PRAGMA foreign_keys = ON;"
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " salt BLOB NOT NULL,"
    " hash BLOB NOT NULL,"
    " kdf TEXT NOT NULL,"
    " mail TEXT NOT NULL COLLATE NOCASE,"
    " birth TEXT NOT NULL,"
    " gender TEXT NOT NULL,"
    " spam TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS personas ("
    " id INTEGER PRIMARY KEY,"
    " account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL UNIQUE COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS user_stats ("
    " persona INTEGER PRIMARY KEY REFERENCES personas(id) ON DELETE CASCADE,"
    " stat TEXT NOT NULL,"
    " lmstat TEXT NOT NULL,"
    " lgame INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS aux_records ("
    " persona INTEGER PRIMARY KEY REFERENCES personas(id) ON DELETE CASCADE,"
    " text TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS started_games ("
    " auth TEXT PRIMARY KEY,"
    " race_type INTEGER NOT NULL,"
    " start_time INTEGER NOT NULL,"
    " players TEXT NOT NULL);" // persona names in slot order, each ended by a line feed
    "CREATE TABLE IF NOT EXISTS player_reports ("
    " id INTEGER PRIMARY KEY,"
    " reporter INTEGER NOT NULL,"
    " reported TEXT NOT NULL COLLATE NOCASE,"
    " language TEXT NOT NULL,"
    " type TEXT NOT NULL,"
    " received INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS rank_reports ("
    " auth TEXT NOT NULL,"
    " reporter INTEGER NOT NULL,"
    " places TEXT NOT NULL,"
    " results TEXT NOT NULL,"
    " received INTEGER NOT NULL,"
    " PRIMARY KEY (auth, reporter));"
    "CREATE TABLE IF NOT EXISTS recorded_results ("
    " auth TEXT PRIMARY KEY,"
    " places TEXT NOT NULL,"
    " recorded INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS race_points ("
    " persona INTEGER NOT NULL REFERENCES personas(id) ON DELETE CASCADE,"
    " race_type INTEGER NOT NULL,"
    " month INTEGER NOT NULL,"
    " points INTEGER NOT NULL,"
    " PRIMARY KEY (persona, race_type, month));"
    "CREATE INDEX IF NOT EXISTS race_points_order ON race_points (race_type, month, points);"
    // The messenger's lists between personas (friends both ways, blocks and
    // friend requests one way) and the messages held for a persona offline.
    "CREATE TABLE IF NOT EXISTS messenger_relations ("
    " kind INTEGER NOT NULL,"
    " owner TEXT NOT NULL COLLATE NOCASE,"
    " other TEXT NOT NULL COLLATE NOCASE,"
    " PRIMARY KEY (kind, owner, other));"
    "CREATE INDEX IF NOT EXISTS messenger_relations_to ON messenger_relations (kind, other);"
    "CREATE TABLE IF NOT EXISTS messenger_held ("
    " id INTEGER PRIMARY KEY,"
    " receiver TEXT NOT NULL COLLATE NOCASE,"
    " sender TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " sent INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS messenger_held_receiver ON messenger_held (receiver, id);";

// 38 zeros: the statistics of a persona that has not raced.
static const char kZeroStats[] = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";

// Compiles one statement, null on failure. The caller owns it and must finalize it on each path,
// since sqlite3_close refuses to close a connection that still has statements.
static sqlite3_stmt *Prepare(LobbyDatabase *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db->Handle, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    return statement;
}

// A lookup's outcome from the step that looked: a row, none, or a failure.
static LobbyDatabaseResult RowResult(int rc)
{
    return rc == SQLITE_ROW ? LOBBY_DB_OK : rc == SQLITE_DONE ? LOBBY_DB_NOT_FOUND : LOBBY_DB_ERROR;
}

// Copies a text column into a fixed array, always ended by a zero: a text longer than capacity - 1
// bytes is cut, and SQL NULL becomes an empty text. SQLite's own pointer dies with the next step
// or finalize, hence the copy.
static void CopyColumnText(sqlite3_stmt *statement, int column, char *out, int capacity)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    std::snprintf(out, (size_t)capacity, "%s", text != nullptr ? (const char *)text : "");
}

// Copies a blob only when its stored length is exactly size; otherwise out stays zeroed, so a
// short blob never leaves part of an older value behind.
static void CopyColumnBlob(sqlite3_stmt *statement, int column, uint8_t *out, int size)
{
    std::memset(out, 0, (size_t)size);
    const void *blob = sqlite3_column_blob(statement, column);
    // Asked after sqlite3_column_blob, as SQLite advises: the length then belongs to the form of
    // the value that the pointer shows.
    const int length = sqlite3_column_bytes(statement, column);
    if (blob != nullptr && length == size) std::memcpy(out, blob, (size_t)size);
}

// Columns added since the first tables: a database made before them gets them, with the
// values its rows meant (an older game was not known to be ranked; an older result counted).
static bool AddMissingColumns(sqlite3 *handle)
{
    // Table, column and definition. SQLite accepts a NOT NULL column on an existing table only
    // with a default that is not null, so each new entry needs one, and that default is what older
    // rows will read.
    static const char *const kColumns[][3] = {
        {"started_games", "ranked", "INTEGER NOT NULL DEFAULT 0"},
        {"started_games", "track", "INTEGER NOT NULL DEFAULT 0"},
        {"started_games", "laps", "INTEGER NOT NULL DEFAULT 0"},
        {"recorded_results", "pairing", "TEXT NOT NULL DEFAULT ''"},
        {"recorded_results", "counted", "INTEGER NOT NULL DEFAULT 1"},
    };
    for (const auto &column : kColumns)
    {
        const std::string look = std::string("SELECT COUNT(*) FROM pragma_table_info('") + column[0] +
                                 "') WHERE name = '" + column[1] + "'";
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(handle, look.c_str(), -1, &s, nullptr) != SQLITE_OK) return false;
        const bool present = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
        sqlite3_finalize(s);
        if (present) continue;
        // Identifiers cannot be bound as parameters, so the statement is put together from the
        // fixed table above; nothing from outside may enter it.
        const std::string add = std::string("ALTER TABLE ") + column[0] + " ADD COLUMN " + column[1] + " " + column[2];
        if (sqlite3_exec(handle, add.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    }
    // Created here and not in kSchema because it needs the pairing and counted columns, which the
    // loop above has just made sure of.
    return sqlite3_exec(handle,
                        "CREATE INDEX IF NOT EXISTS recorded_results_pairing ON recorded_results (pairing, counted)",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

// SQLite's quick check of the whole file: a damaged page (a returning player's account unreadable,
// a password then taken as wrong) refuses the start, naming the file and SQLite's first finding.
static bool PassesQuickCheck(sqlite3 *handle, const char *path)
{
    sqlite3_stmt *statement = nullptr;
    char finding[256] = "the check could not run";
    bool ok = false;
    // The argument 1 stops the check at its first finding. An intact file gives a single row with
    // the text "ok"; another text is the finding itself.
    if (sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &statement, nullptr) == SQLITE_OK)
    {
        const int step = sqlite3_step(statement);
        const unsigned char *text = step == SQLITE_ROW ? sqlite3_column_text(statement, 0) : nullptr;
        ok = text != nullptr && std::strcmp((const char *)text, "ok") == 0;
        // Copied before the finalize below, which ends the life of SQLite's text.
        std::snprintf(finding, sizeof(finding), "%s", text != nullptr ? (const char *)text : sqlite3_errmsg(handle));
    }
    else
        std::snprintf(finding, sizeof(finding), "%s", sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    if (!ok)
        std::fprintf(stderr, "vexorun-lobby: the database %s is damaged (quick check: %s); the server does not start\n",
                     path, finding);
    return ok;
}

// Creates the file when it is missing, which is why a server that expects its data goes through
// LobbyDatabaseOpenExisting. The order matters: the quick check comes before the schema and the
// column changes, so that nothing is written to a damaged file. Each failure closes the handle,
// prints the reason and returns null, apart from a failed allocation, which prints nothing. The
// caller closes the result with LobbyDatabaseClose.
LobbyDatabase *LobbyDatabaseOpen(const char *path)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(path, &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot open the database %s: %s\n", path,
                     handle != nullptr ? sqlite3_errmsg(handle) : "out of memory");
        // A failed open usually still leaves a handle, which holds the error text and must be
        // closed; it is null only when SQLite had no memory for it, and closing null does nothing.
        sqlite3_close(handle);
        return nullptr;
    }
    if (!PassesQuickCheck(handle, path))
    {
        sqlite3_close(handle);
        return nullptr;
    }
    char *error = nullptr;
    if (sqlite3_exec(handle, kSchema, nullptr, nullptr, &error) != SQLITE_OK)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot set up the database %s: %s\n", path, error ? error : "");
        // The message was allocated by SQLite and has to go back through sqlite3_free.
        sqlite3_free(error);
        sqlite3_close(handle);
        return nullptr;
    }
    if (!AddMissingColumns(handle))
    {
        std::fprintf(stderr, "vexorun-lobby: cannot bring the database %s up to date: %s\n", path, sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return nullptr;
    }
    // From here on, a statement that meets a lock held by another connection retries for up to
    // 2000 ms before it fails as busy.
    sqlite3_busy_timeout(handle, 2000);
    // A write-ahead log synced at its checkpoints: a write costs no sync of its own,
    // and a crash of the server loses nothing committed (a power cut may lose the last).
    sqlite3_exec(handle, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    LobbyDatabase *db = (LobbyDatabase *)std::calloc(1, sizeof(LobbyDatabase));
    if (db == nullptr)
    {
        sqlite3_close(handle);
        return nullptr;
    }
    db->Handle = handle;
    return db;
}

// Opens a database that must already be the server's. LobbyDatabaseOpen alone would create a
// missing file and start with no accounts, so a read-only look for the accounts table comes first;
// only when that succeeds is the file opened again for writing.
LobbyDatabase *LobbyDatabaseOpenExisting(const char *path)
{
    sqlite3 *handle = nullptr;
    sqlite3_stmt *s = nullptr;
    bool found = false;
    std::string reason = "it holds no accounts (emptied, or not the server's)";
    // A read-only open creates nothing, so a missing file fails here. SQLite reads the file's
    // header only when first needed, so a file that is no database fails at the prepare instead.
    // Either way the reason is copied out of the handle before it is closed.
    if (sqlite3_open_v2(path, &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(handle, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'accounts'", -1, &s,
                           nullptr) != SQLITE_OK)
        reason = handle != nullptr ? sqlite3_errmsg(handle) : "out of memory";
    else
        found = sqlite3_step(s) == SQLITE_ROW;
    // Both calls accept null, so the paths on which the open or the prepare failed need no cases
    // of their own.
    sqlite3_finalize(s);
    sqlite3_close(handle);
    if (!found)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot serve the database %s: %s; restore it, or set up a new folder "
                             "with --init\n", path, reason.c_str());
        return nullptr;
    }
    return LobbyDatabaseOpen(path);
}

// Accepts null. Statements must be finalized by now, or SQLite keeps the connection open.
void LobbyDatabaseClose(LobbyDatabase *db)
{
    if (db == nullptr) return;
    sqlite3_close(db->Handle);
    std::free(db);
}

// Stores a new account; SQLite chooses the id, and account.Id is not used. The name is the table's
// only unique column besides the id, so LOBBY_DB_DUPLICATE means the name is taken in some
// spelling of upper and lower case. Mail is not unique, so several accounts may share one address.
LobbyDatabaseResult LobbyDatabaseAddAccount(LobbyDatabase *db, const LobbyAccountRecord &account)
{
    sqlite3_stmt *s = Prepare(db, "INSERT INTO accounts (name, salt, hash, kdf, mail, birth, gender, spam) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    if (s == nullptr) return LOBBY_DB_ERROR;
    // With -1 SQLite reads up to the ending zero; SQLITE_TRANSIENT makes it copy the value at
    // once, so the record need not outlive the call.
    sqlite3_bind_text(s, 1, account.Name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 2, account.Password.Salt, PASSWORD_SALT_BYTES, SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 3, account.Password.Hash, PASSWORD_HASH_BYTES, SQLITE_TRANSIENT);
    // The length is measured within PASSWORD_KDF_TEXT, so a text that fills that many bytes needs
    // no ending zero.
    sqlite3_bind_text(s, 4, account.Password.Kdf, (int)strnlen(account.Password.Kdf, PASSWORD_KDF_TEXT),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, account.Mail, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 6, account.Birth, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 7, account.Gender, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 8, account.Spam, -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    // Taken right after the step, before another call on the connection can replace it. The plain
    // code would only say that some constraint failed; the extended one tells a taken name from a
    // missing value.
    const int extended = sqlite3_extended_errcode(db->Handle);
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) return LOBBY_DB_OK;
    return extended == SQLITE_CONSTRAINT_UNIQUE ? LOBBY_DB_DUPLICATE : LOBBY_DB_ERROR;
}

// Runs a lookup with one text key and fills out from the first row. On LOBBY_DB_NOT_FOUND or
// LOBBY_DB_ERROR out is all zeros, so no field of an earlier lookup survives.
static LobbyDatabaseResult FindAccountBy(LobbyDatabase *db, const char *sql, const char *key, LobbyAccountRecord *out)
{
    // The key is bound (copied) before out is cleared: it may be out's own name.
    sqlite3_stmt *s = Prepare(db, sql);
    if (s != nullptr) sqlite3_bind_text(s, 1, key, -1, SQLITE_TRANSIENT);
    std::memset(out, 0, sizeof(*out));
    if (s == nullptr) return LOBBY_DB_ERROR;
    const int rc = sqlite3_step(s);
    const LobbyDatabaseResult result = RowResult(rc);
    if (result == LOBBY_DB_OK)
    {
        // The columns are read by position, so both SELECT statements passed in must keep the
        // order id, name, salt, hash, kdf, mail, birth, gender, spam.
        out->Id = sqlite3_column_int64(s, 0);
        CopyColumnText(s, 1, out->Name, sizeof(out->Name));
        CopyColumnBlob(s, 2, out->Password.Salt, PASSWORD_SALT_BYTES);
        CopyColumnBlob(s, 3, out->Password.Hash, PASSWORD_HASH_BYTES);
        CopyColumnText(s, 4, out->Password.Kdf, sizeof(out->Password.Kdf));
        CopyColumnText(s, 5, out->Mail, sizeof(out->Mail));
        CopyColumnText(s, 6, out->Birth, sizeof(out->Birth));
        CopyColumnText(s, 7, out->Gender, sizeof(out->Gender));
        CopyColumnText(s, 8, out->Spam, sizeof(out->Spam));
    }
    sqlite3_finalize(s);
    return result;
}

// The comparison takes the column's NOCASE rule, so the spelling given may differ in case;
// out->Name holds the spelling stored at sign-up.
LobbyDatabaseResult LobbyDatabaseFindAccount(LobbyDatabase *db, const char *name, LobbyAccountRecord *out)
{
    return FindAccountBy(db, "SELECT id, name, salt, hash, kdf, mail, birth, gender, spam FROM accounts WHERE name = ?",
                         name, out);
}

// Several accounts may share an address; ORDER BY id together with the single step in
// FindAccountBy picks the one with the lowest id.
LobbyDatabaseResult LobbyDatabaseFindAccountByMail(LobbyDatabase *db, const char *mail, LobbyAccountRecord *out)
{
    return FindAccountBy(
        db, "SELECT id, name, salt, hash, kdf, mail, birth, gender, spam FROM accounts WHERE mail = ? ORDER BY id",
        mail, out);
}

// Fills out in id order and returns how many entries are in use. The array must have room for
// LOBBY_PERSONAS_PER_ACCOUNT entries, because the whole of it is cleared first; entries past the
// count stay zero.
int LobbyDatabaseListPersonas(LobbyDatabase *db, int64_t account, LobbyPersonaRecord out[LOBBY_PERSONAS_PER_ACCOUNT])
{
    std::memset(out, 0, sizeof(LobbyPersonaRecord) * LOBBY_PERSONAS_PER_ACCOUNT);
    sqlite3_stmt *s = Prepare(db, "SELECT id, name FROM personas WHERE account = ? ORDER BY id");
    if (s == nullptr) return 0;
    sqlite3_bind_int64(s, 1, account);
    int count = 0;
    while (count < LOBBY_PERSONAS_PER_ACCOUNT && sqlite3_step(s) == SQLITE_ROW)
    {
        out[count].Id = sqlite3_column_int64(s, 0);
        out[count].Account = account;
        CopyColumnText(s, 1, out[count].Name, sizeof(out[count].Name));
        ++count;
    }
    sqlite3_finalize(s);
    return count;
}

// Runs a statement without results that takes one integer and, optionally, one text.
static bool Execute(LobbyDatabase *db, const char *sql, int64_t number, const char *text)
{
    sqlite3_stmt *s = Prepare(db, sql);
    if (s == nullptr) return false;
    sqlite3_bind_int64(s, 1, number);
    // A statement may use its second parameter more than once, as ?2 in LobbyDatabaseAddPersona
    // does, and still needs a single bind.
    if (text != nullptr) sqlite3_bind_text(s, 2, text, -1, SQLITE_TRANSIENT);
    // Only SQLITE_DONE counts as success, so a statement that returns rows would be reported as
    // failed.
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
}

// Adds a persona and its row of zero statistics in one transaction, so that no persona is left
// without statistics: LobbyDatabaseSetStats only updates and would not find a row to change.
// SQLite does not nest transactions, so a call inside one the caller has begun fails at BEGIN with
// LOBBY_DB_ERROR. Persona names are unique across accounts, not just within one.
LobbyDatabaseResult LobbyDatabaseAddPersona(LobbyDatabase *db, int64_t account, const char *name)
{
    LobbyPersonaRecord existing[LOBBY_PERSONAS_PER_ACCOUNT];
    if (LobbyDatabaseListPersonas(db, account, existing) >= LOBBY_PERSONAS_PER_ACCOUNT) return LOBBY_DB_FULL;
    if (sqlite3_exec(db->Handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return LOBBY_DB_ERROR;
    LobbyDatabaseResult result = LOBBY_DB_OK;
    if (!Execute(db, "INSERT INTO personas (account, name) VALUES (?, ?)", account, name))
    {
        // Execute has already finalized its statement, but SQLite keeps the failed step's code on
        // the connection until the next call, so it must be read before the ROLLBACK below.
        result = sqlite3_extended_errcode(db->Handle) == SQLITE_CONSTRAINT_UNIQUE ? LOBBY_DB_DUPLICATE : LOBBY_DB_ERROR;
    }
    else
    {
        // Read before the next insert, which would replace it with the id of the statistics row.
        const int64_t persona = sqlite3_last_insert_rowid(db->Handle);
        if (!Execute(db, "INSERT INTO user_stats (persona, stat, lmstat, lgame) VALUES (?1, ?2, ?2, 0)", persona,
                     kZeroStats))
            result = LOBBY_DB_ERROR;
    }
    sqlite3_exec(db->Handle, result == LOBBY_DB_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

// Deletes a persona that belongs to the account. One owned by another account gives the same
// LOBBY_DB_NOT_FOUND as a name that does not exist, and nothing is deleted. The statistics, aux
// record and race points go with it through ON DELETE CASCADE. deletedId may be null; otherwise it
// is 0 unless the deletion succeeded.
LobbyDatabaseResult LobbyDatabaseDeletePersona(LobbyDatabase *db, int64_t account, const char *name,
                                               int64_t *deletedId)
{
    if (deletedId != nullptr) *deletedId = 0;
    LobbyPersonaRecord persona;
    const LobbyDatabaseResult found = LobbyDatabaseFindPersona(db, name, &persona);
    if (found != LOBBY_DB_OK) return found;
    if (persona.Account != account) return LOBBY_DB_NOT_FOUND;
    if (!Execute(db, "DELETE FROM personas WHERE id = ?", persona.Id, nullptr)) return LOBBY_DB_ERROR;
    if (deletedId != nullptr) *deletedId = persona.Id;
    return LOBBY_DB_OK;
}

// Ignores ASCII case like the account lookup and returns the stored spelling. The name is bound
// before out is cleared, so it may point into out itself.
LobbyDatabaseResult LobbyDatabaseFindPersona(LobbyDatabase *db, const char *name, LobbyPersonaRecord *out)
{
    sqlite3_stmt *s = Prepare(db, "SELECT id, account, name FROM personas WHERE name = ?");
    if (s != nullptr) sqlite3_bind_text(s, 1, name, -1, SQLITE_TRANSIENT);
    std::memset(out, 0, sizeof(*out));
    if (s == nullptr) return LOBBY_DB_ERROR;
    const int rc = sqlite3_step(s);
    const LobbyDatabaseResult result = RowResult(rc);
    if (result == LOBBY_DB_OK)
    {
        out->Id = sqlite3_column_int64(s, 0);
        out->Account = sqlite3_column_int64(s, 1);
        CopyColumnText(s, 2, out->Name, sizeof(out->Name));
    }
    sqlite3_finalize(s);
    return result;
}

// Reads the statistics row that LobbyDatabaseAddPersona made. Without such a row the result is
// LOBBY_DB_NOT_FOUND and out is all zeros, not the text of zero values a new persona has.
LobbyDatabaseResult LobbyDatabaseGetStats(LobbyDatabase *db, int64_t persona, LobbyStatsRecord *out)
{
    std::memset(out, 0, sizeof(*out));
    sqlite3_stmt *s = Prepare(db, "SELECT stat, lmstat, lgame FROM user_stats WHERE persona = ?");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_int64(s, 1, persona);
    const int rc = sqlite3_step(s);
    const LobbyDatabaseResult result = RowResult(rc);
    if (result == LOBBY_DB_OK)
    {
        CopyColumnText(s, 0, out->Stat, sizeof(out->Stat));
        CopyColumnText(s, 1, out->LastMonthStat, sizeof(out->LastMonthStat));
        out->LastGame = sqlite3_column_int(s, 2);
    }
    sqlite3_finalize(s);
    return result;
}

// Stores the persona's one aux text: the first call inserts the row and later ones replace its
// text. A persona id that does not exist breaks the foreign key and gives LOBBY_DB_ERROR.
LobbyDatabaseResult LobbyDatabaseSetAuxRecord(LobbyDatabase *db, int64_t persona, const char *text)
{
    return Execute(db, "INSERT INTO aux_records (persona, text) VALUES (?, ?) "
                       "ON CONFLICT(persona) DO UPDATE SET text = excluded.text",
                   persona, text)
               ? LOBBY_DB_OK
               : LOBBY_DB_ERROR;
}

// A persona without a record is no failure here: the result is LOBBY_DB_OK with an empty text,
// unlike the other lookups, which answer LOBBY_DB_NOT_FOUND. A text longer than capacity - 1 bytes
// is cut.
LobbyDatabaseResult LobbyDatabaseGetAuxRecord(LobbyDatabase *db, int64_t persona, char *out, int capacity)
{
    if (capacity > 0) out[0] = 0;
    sqlite3_stmt *s = Prepare(db, "SELECT text FROM aux_records WHERE persona = ?");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_int64(s, 1, persona);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && capacity > 0) CopyColumnText(s, 0, out, capacity);
    sqlite3_finalize(s);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? LOBBY_DB_OK : LOBBY_DB_ERROR;
}

// Stores a started game under its auth text, with the player names joined into one column in slot
// order. Players "Ann" and "Bob" become "Ann\nBob\n", 8 bytes. A second game with the same auth is
// refused as LOBBY_DB_DUPLICATE and leaves the first as it was.
LobbyDatabaseResult LobbyDatabaseAddStartedGame(LobbyDatabase *db, const LobbyStartedGame &game)
{
    if (game.PlayerCount < 1 || game.PlayerCount > LOBBY_GAME_PLAYERS) return LOBBY_DB_ERROR;
    // A name takes at most LOBBY_PERSONA_TEXT - 1 bytes plus its line feed, so the largest allowed
    // PlayerCount still fits.
    char players[LOBBY_GAME_PLAYERS * LOBBY_PERSONA_TEXT + 1] = {};
    size_t used = 0;
    for (int i = 0; i < game.PlayerCount; ++i)
    {
        const size_t length = strnlen(game.Players[i], LOBBY_PERSONA_TEXT - 1);
        // An empty name, or one containing a line feed, would shift or split the slots when
        // LobbyDatabaseFindStartedGame takes the text apart, so the whole game is refused.
        if (length == 0 || std::memchr(game.Players[i], '\n', length) != nullptr) return LOBBY_DB_ERROR;
        std::memcpy(players + used, game.Players[i], length);
        used += length;
        players[used++] = '\n';
    }
    sqlite3_stmt *s = Prepare(db, "INSERT INTO started_games (auth, race_type, start_time, players, ranked, track, laps) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_text(s, 1, game.Auth, (int)strnlen(game.Auth, LOBBY_AUTH_TEXT - 1), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, game.RaceType);
    sqlite3_bind_int64(s, 3, game.When);
    sqlite3_bind_text(s, 4, players, (int)used, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 5, game.Ranked);
    sqlite3_bind_int(s, 6, game.Track);
    sqlite3_bind_int(s, 7, game.Laps);
    const int rc = sqlite3_step(s);
    const int extended = sqlite3_extended_errcode(db->Handle);
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) return LOBBY_DB_OK;
    return extended == SQLITE_CONSTRAINT_PRIMARYKEY ? LOBBY_DB_DUPLICATE : LOBBY_DB_ERROR;
}

// Reads a game back and splits its player list at the line feeds. auth must not point into out,
// which is cleared before the key is bound.
LobbyDatabaseResult LobbyDatabaseFindStartedGame(LobbyDatabase *db, const char *auth, LobbyStartedGame *out)
{
    std::memset(out, 0, sizeof(*out));
    sqlite3_stmt *s =
        Prepare(db, "SELECT auth, race_type, start_time, players, ranked, track, laps FROM started_games WHERE auth = ?");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_text(s, 1, auth, -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    const LobbyDatabaseResult result = RowResult(rc);
    if (result == LOBBY_DB_OK)
    {
        CopyColumnText(s, 0, out->Auth, sizeof(out->Auth));
        out->RaceType = sqlite3_column_int(s, 1);
        out->When = sqlite3_column_int64(s, 2);
        out->Ranked = sqlite3_column_int(s, 4);
        out->Track = sqlite3_column_int(s, 5);
        out->Laps = sqlite3_column_int(s, 6);
        // This text belongs to the statement and stays valid until the next step or the finalize
        // below, so the names are copied out of it first.
        const char *players = (const char *)sqlite3_column_text(s, 3);
        // Each turn takes one name up to its line feed: from "Ann\nBob\n" the first has length 3
        // and p moves on by 4 to "Bob". The loop ends at the ending zero, at text without a line
        // feed, or when Players is full.
        for (const char *p = players; p != nullptr && *p != 0 && out->PlayerCount < LOBBY_GAME_PLAYERS;)
        {
            const char *end = std::strchr(p, '\n');
            if (end == nullptr) break;
            const size_t length = (size_t)(end - p);
            if (length > 0 && length < LOBBY_PERSONA_TEXT)
            {
                // No zero is written after the name: out was cleared at the start, and length is
                // below LOBBY_PERSONA_TEXT.
                std::memcpy(out->Players[out->PlayerCount], p, length);
                ++out->PlayerCount;
            }
            p = end + 1;
        }
    }
    sqlite3_finalize(s);
    return result;
}

// Replaces the three values of an existing statistics row and never inserts one; the row comes
// from LobbyDatabaseAddPersona.
LobbyDatabaseResult LobbyDatabaseSetStats(LobbyDatabase *db, int64_t persona, const LobbyStatsRecord &stats)
{
    sqlite3_stmt *s = Prepare(db, "UPDATE user_stats SET stat = ?, lmstat = ?, lgame = ? WHERE persona = ?");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_text(s, 1, stats.Stat, (int)strnlen(stats.Stat, sizeof(stats.Stat) - 1), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, stats.LastMonthStat, (int)strnlen(stats.LastMonthStat, sizeof(stats.LastMonthStat) - 1),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, stats.LastGame);
    sqlite3_bind_int64(s, 4, persona);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    // SQLite counts the rows that matched, even when the new values equal the old ones, so 0 means
    // that the persona has no row and not that nothing differed.
    const int changed = sqlite3_changes(db->Handle);
    sqlite3_finalize(s);
    return !ok ? LOBBY_DB_ERROR : changed == 0 ? LOBBY_DB_NOT_FOUND : LOBBY_DB_OK;
}

// Runs the verb as plain SQL, such as "BEGIN IMMEDIATE", "COMMIT" or "ROLLBACK", so it must be
// fixed text and never carry input. It lets a caller join several of these functions into one
// transaction; LobbyDatabaseAddPersona and LobbyDatabaseTakeHeldMessages begin their own and fail
// inside another.
bool LobbyDatabaseTransaction(LobbyDatabase *db, const char *verb)
{
    return sqlite3_exec(db->Handle, verb, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Adds a row per call; the same reporter may report the same player again, and each report counts.
LobbyDatabaseResult LobbyDatabaseAddPlayerReport(LobbyDatabase *db, int64_t reporter, const char *reported,
                                                 const char *language, const char *type, int64_t when)
{
    sqlite3_stmt *s = Prepare(db, "INSERT INTO player_reports (reporter, reported, language, type, received) "
                                  "VALUES (?, ?, ?, ?, ?)");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_int64(s, 1, reporter);
    sqlite3_bind_text(s, 2, reported, -1, SQLITE_TRANSIENT);
    // The language and type columns are NOT NULL and a null pointer would bind as SQL NULL, so a
    // missing value is stored as an empty text.
    sqlite3_bind_text(s, 3, language != nullptr ? language : "", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, type != nullptr ? type : "", -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 5, when);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok ? LOBBY_DB_OK : LOBBY_DB_ERROR;
}

// The one number a counting query with one text parameter gives; -1 on failure.
static int CountWhere(LobbyDatabase *db, const char *sql, const char *first, const char *second)
{
    sqlite3_stmt *s = Prepare(db, sql);
    if (s == nullptr) return -1;
    sqlite3_bind_text(s, 1, first, -1, SQLITE_TRANSIENT);
    // For a query with two parameters; null leaves the second one out.
    if (second != nullptr) sqlite3_bind_text(s, 2, second, -1, SQLITE_TRANSIENT);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return count;
}

// Counts the reports against a name, ignoring ASCII case, whoever sent them; -1 on failure.
int LobbyDatabaseCountPlayerReports(LobbyDatabase *db, const char *reported)
{
    return CountWhere(db, "SELECT COUNT(*) FROM player_reports WHERE reported = ?", reported, nullptr);
}

// Keeps one report per game and reporter: the primary key turns a second one into
// LOBBY_DB_DUPLICATE, and the first stays unchanged. Without this a single player could make up
// several agreeing reports.
LobbyDatabaseResult LobbyDatabaseAddRankReport(LobbyDatabase *db, const char *auth, int64_t reporter,
                                               const char *places, const char *results, int64_t when)
{
    sqlite3_stmt *s = Prepare(db, "INSERT INTO rank_reports (auth, reporter, places, results, received) "
                                  "VALUES (?, ?, ?, ?, ?)");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_text(s, 1, auth, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, reporter);
    sqlite3_bind_text(s, 3, places, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, results, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 5, when);
    const int rc = sqlite3_step(s);
    const int extended = sqlite3_extended_errcode(db->Handle);
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) return LOBBY_DB_OK;
    return extended == SQLITE_CONSTRAINT_PRIMARYKEY ? LOBBY_DB_DUPLICATE : LOBBY_DB_ERROR;
}

// Counts the reports of a game whose places text is the same byte for byte. The column has no
// NOCASE rule, so two reports agree only if their texts were written in the same form.
int LobbyDatabaseCountAgreeingReports(LobbyDatabase *db, const char *auth, const char *places)
{
    return CountWhere(db, "SELECT COUNT(*) FROM rank_reports WHERE auth = ? AND places = ?", auth, places);
}

int LobbyDatabaseCountRankReports(LobbyDatabase *db, const char *auth)
{
    return CountWhere(db, "SELECT COUNT(*) FROM rank_reports WHERE auth = ?", auth, nullptr);
}

// Appends the game's reports to out in rowid order and returns how many were added. Earlier
// contents of out stay. On -1 out may already hold rows read before the failure, so the return
// value has to be checked first.
int LobbyDatabaseListRankReports(LobbyDatabase *db, const char *auth, std::vector<LobbyRankReportRow> *out)
{
    sqlite3_stmt *s = Prepare(db, "SELECT reporter, places, results FROM rank_reports WHERE auth = ? ORDER BY rowid");
    if (s == nullptr) return -1;
    sqlite3_bind_text(s, 1, auth, -1, SQLITE_TRANSIENT);
    int count = 0, rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    {
        LobbyRankReportRow row;
        row.Reporter = sqlite3_column_int64(s, 0);
        const unsigned char *places = sqlite3_column_text(s, 1);
        const unsigned char *results = sqlite3_column_text(s, 2);
        row.Places = places != nullptr ? (const char *)places : "";
        row.Results = results != nullptr ? (const char *)results : "";
        out->push_back(row);
        ++count;
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? count : -1;
}

// Lists the games that have at least two reports but no recorded result. With three games reported
// 3, 2 and 1 times, and the first already recorded, only the second is listed. Appends to out like
// LobbyDatabaseListRankReports and also returns -1 when the reading breaks off.
int LobbyDatabaseListOpenResults(LobbyDatabase *db, std::vector<std::string> *out)
{
    sqlite3_stmt *s = Prepare(db, "SELECT auth FROM rank_reports WHERE auth NOT IN (SELECT auth FROM recorded_results) "
                                  "GROUP BY auth HAVING COUNT(*) >= 2 ORDER BY auth");
    if (s == nullptr) return -1;
    int count = 0, rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    {
        const unsigned char *auth = sqlite3_column_text(s, 0);
        out->push_back(auth != nullptr ? (const char *)auth : "");
        ++count;
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? count : -1;
}

// Marks a game's result as recorded. The primary key on auth lets this succeed once per game; a
// later call gets LOBBY_DB_DUPLICATE, by which a caller can tell that the result was already
// taken. It also removes the game from LobbyDatabaseListOpenResults. places and pairing must not
// be null, as their columns are NOT NULL.
LobbyDatabaseResult LobbyDatabaseMarkResultRecorded(LobbyDatabase *db, const char *auth, const char *places,
                                                    int64_t when, const char *pairing, bool counted)
{
    sqlite3_stmt *s =
        Prepare(db, "INSERT INTO recorded_results (auth, places, recorded, pairing, counted) VALUES (?, ?, ?, ?, ?)");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_text(s, 1, auth, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, places, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 3, when);
    sqlite3_bind_text(s, 4, pairing, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 5, counted ? 1 : 0);
    const int rc = sqlite3_step(s);
    const int extended = sqlite3_extended_errcode(db->Handle);
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) return LOBBY_DB_OK;
    return extended == SQLITE_CONSTRAINT_PRIMARYKEY ? LOBBY_DB_DUPLICATE : LOBBY_DB_ERROR;
}

bool LobbyDatabaseResultRecorded(LobbyDatabase *db, const char *auth)
{
    return CountWhere(db, "SELECT COUNT(*) FROM recorded_results WHERE auth = ?", auth, nullptr) > 0;
}

// Counts the counted results of a pairing whose games started less than window away from when,
// earlier or later. With when 1000 and window 100, starts from 901 to 1099 count, while 900 and
// 1100 do not. The time is the game's start and not the moment of recording, so a result without a
// row in started_games is left out by the join. -1 on failure.
int LobbyDatabaseCountedPairingNear(LobbyDatabase *db, const char *pairing, int64_t when, int64_t window)
{
    sqlite3_stmt *s = Prepare(db, "SELECT COUNT(*) FROM recorded_results r JOIN started_games g ON g.auth = r.auth "
                                  "WHERE r.pairing = ? AND r.counted = 1 AND ABS(g.start_time - ?) < ?");
    if (s == nullptr) return -1;
    sqlite3_bind_text(s, 1, pairing, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, when);
    sqlite3_bind_int64(s, 3, window);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return count;
}

// Adds points to a persona's sum for one race type and month, creating the row on the first call:
// 30 stored and 12 added leave 42. The addition happens inside the statement, so no other write
// can come between reading the old sum and storing the new one. total may be null.
LobbyDatabaseResult LobbyDatabaseAddRacePoints(LobbyDatabase *db, int64_t persona, int raceType, int month,
                                               int64_t points, int64_t *total)
{
    sqlite3_stmt *s = Prepare(db, "INSERT INTO race_points (persona, race_type, month, points) VALUES (?, ?, ?, ?) "
                                  "ON CONFLICT(persona, race_type, month) DO UPDATE SET points = points + excluded.points "
                                  "RETURNING points");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_int64(s, 1, persona);
    sqlite3_bind_int(s, 2, raceType);
    sqlite3_bind_int(s, 3, month);
    sqlite3_bind_int64(s, 4, points);
    const int rc = sqlite3_step(s);
    // RETURNING hands back the row after the update, so this is the new sum and not the points
    // just added.
    if (rc == SQLITE_ROW && total != nullptr) *total = sqlite3_column_int64(s, 0);
    // The second step runs the statement to its end; the result is LOBBY_DB_OK only once SQLite
    // reports it done.
    const bool ok = rc == SQLITE_ROW && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok ? LOBBY_DB_OK : LOBBY_DB_ERROR;
}

// The entries of a race type, month and points range, in ranking order.
static const char kRankedEntries[] =
    "SELECT r.persona, p.name, r.points FROM race_points r JOIN personas p ON p.id = r.persona "
    "WHERE r.race_type = ?1 AND r.month = ?2 AND r.points >= ?3 AND (?4 < 0 OR r.points < ?4) ";

// Binds the four parameters of kRankedEntries; a query built on it numbers its own from ?5. lowest
// is included and below is not, and a negative below means no upper limit: 100 and 200 take 100 to
// 199 points, 100 and -1 take everything from 100 up.
static void BindRange(sqlite3_stmt *s, int raceType, int month, int64_t lowest, int64_t below)
{
    sqlite3_bind_int(s, 1, raceType);
    sqlite3_bind_int(s, 2, month);
    sqlite3_bind_int64(s, 3, lowest);
    sqlite3_bind_int64(s, 4, below);
}

// Reads the three columns in the order kRankedEntries selects them: persona, name, points.
static void ReadRankEntry(sqlite3_stmt *s, LobbyRankEntry *out)
{
    out->Persona = sqlite3_column_int64(s, 0);
    CopyColumnText(s, 1, out->Name, sizeof(out->Name));
    out->Points = sqlite3_column_int64(s, 2);
}

// Gives one page of the ranking, most points first and equal points by name without case. offset
// counts entries from the top of the range, and a negative one is taken as 0.
// LobbyDatabaseFindRacePlace counts by the same order, so a change of the sorting here must be
// made there too, or a persona's place would no longer match its position in the list.
int LobbyDatabaseListRacePoints(LobbyDatabase *db, int raceType, int month, int64_t lowest, int64_t below, int offset,
                                LobbyRankEntry *out, int capacity)
{
    const std::string sql = std::string(kRankedEntries) + "ORDER BY r.points DESC, p.name COLLATE NOCASE LIMIT ?5 OFFSET ?6";
    sqlite3_stmt *s = Prepare(db, sql.c_str());
    if (s == nullptr || capacity <= 0) return 0;
    BindRange(s, raceType, month, lowest, below);
    sqlite3_bind_int(s, 5, capacity);
    sqlite3_bind_int(s, 6, offset < 0 ? 0 : offset);
    int count = 0;
    while (count < capacity && sqlite3_step(s) == SQLITE_ROW) ReadRankEntry(s, &out[count++]);
    sqlite3_finalize(s);
    return count;
}

// Finds a persona's place, counted from 1, among the entries of the range. It reads the persona's
// own entry into out, then counts the entries ahead of it. Returns 0, with out untouched, when the
// persona has no entry in the range, and -1 on failure.
int LobbyDatabaseFindRacePlace(LobbyDatabase *db, int raceType, int month, int64_t lowest, int64_t below,
                               int64_t persona, LobbyRankEntry *out)
{
    const std::string own = std::string(kRankedEntries) + "AND r.persona = ?5";
    sqlite3_stmt *s = Prepare(db, own.c_str());
    if (s == nullptr) return -1;
    BindRange(s, raceType, month, lowest, below);
    sqlite3_bind_int64(s, 5, persona);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) ReadRankEntry(s, out);
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? 0 : -1;
    // Ahead of it: more points, or as many and a name first.
    const std::string ahead = std::string("SELECT COUNT(*) FROM (") + kRankedEntries +
                              "AND (r.points > ?5 OR (r.points = ?5 AND p.name < ?6 COLLATE NOCASE)))";
    s = Prepare(db, ahead.c_str());
    if (s == nullptr) return -1;
    BindRange(s, raceType, month, lowest, below);
    sqlite3_bind_int64(s, 5, out->Points);
    sqlite3_bind_text(s, 6, out->Name, -1, SQLITE_TRANSIENT);
    // One more than the number ahead: if Cid has 50 points and Ann and Bob 40 each, then Cid and
    // Ann are ahead of Bob, who gets 2 + 1 = 3.
    const int place = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) + 1 : -1;
    sqlite3_finalize(s);
    return place;
}

// A statement about one relation, its kind, owner and other bound; null on failure.
static sqlite3_stmt *PrepareRelation(LobbyDatabase *db, const char *sql, int kind, const char *owner, const char *other)
{
    sqlite3_stmt *s = Prepare(db, sql);
    if (s == nullptr) return nullptr;
    sqlite3_bind_int(s, 1, kind);
    sqlite3_bind_text(s, 2, owner, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, other, -1, SQLITE_TRANSIENT);
    return s;
}

// Stores one direction, from owner to other; a relation that holds both ways needs a second call
// with the names swapped. Adding one that already exists changes nothing and still gives
// LOBBY_DB_OK.
LobbyDatabaseResult LobbyDatabaseAddRelation(LobbyDatabase *db, int kind, const char *owner, const char *other)
{
    sqlite3_stmt *s = PrepareRelation(
        db, "INSERT OR IGNORE INTO messenger_relations (kind, owner, other) VALUES (?, ?, ?)", kind, owner, other);
    if (s == nullptr) return LOBBY_DB_ERROR;
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok ? LOBBY_DB_OK : LOBBY_DB_ERROR;
}

// Removes one direction only. LOBBY_DB_NOT_FOUND tells the caller that there was nothing to
// remove.
LobbyDatabaseResult LobbyDatabaseDeleteRelation(LobbyDatabase *db, int kind, const char *owner, const char *other)
{
    sqlite3_stmt *s = PrepareRelation(
        db, "DELETE FROM messenger_relations WHERE kind = ? AND owner = ? AND other = ?", kind, owner, other);
    if (s == nullptr) return LOBBY_DB_ERROR;
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    // The change count is that of the last statement that completed, so it has a meaning only when
    // ok is true; the return below tests ok first.
    const bool found = sqlite3_changes(db->Handle) > 0;
    sqlite3_finalize(s);
    return !ok ? LOBBY_DB_ERROR : found ? LOBBY_DB_OK : LOBBY_DB_NOT_FOUND;
}

// Tests the direction from owner to other, ignoring ASCII case. A failed statement also gives
// false.
bool LobbyDatabaseHasRelation(LobbyDatabase *db, int kind, const char *owner, const char *other)
{
    sqlite3_stmt *s = PrepareRelation(
        db, "SELECT 1 FROM messenger_relations WHERE kind = ? AND owner = ? AND other = ?", kind, owner, other);
    if (s == nullptr) return false;
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return found;
}

// The names in one column of the rows of a kind whose other column is name.
static int ListNames(LobbyDatabase *db, const char *sql, int kind, const char *name, std::vector<std::string> *out)
{
    sqlite3_stmt *s = Prepare(db, sql);
    if (s == nullptr) return -1;
    sqlite3_bind_int(s, 1, kind);
    sqlite3_bind_text(s, 2, name, -1, SQLITE_TRANSIENT);
    int count = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
    {
        const unsigned char *text = sqlite3_column_text(s, 0);
        // out may be null when just the number is wanted; otherwise the names are added after what
        // it already holds.
        if (out != nullptr) out->push_back(text != nullptr ? (const char *)text : "");
        ++count;
    }
    sqlite3_finalize(s);
    return count;
}

// The names that owner has listed under the kind, in alphabetical order without case.
int LobbyDatabaseListRelations(LobbyDatabase *db, int kind, const char *owner, std::vector<std::string> *out)
{
    return ListNames(db, "SELECT other FROM messenger_relations WHERE kind = ? AND owner = ? ORDER BY other", kind,
                     owner, out);
}

// The opposite view: those who have listed other. The primary key begins with kind and owner and
// does not help this search, which is what the index messenger_relations_to is for.
int LobbyDatabaseListRelationsTo(LobbyDatabase *db, int kind, const char *other, std::vector<std::string> *out)
{
    return ListNames(db, "SELECT owner FROM messenger_relations WHERE kind = ? AND other = ? ORDER BY owner", kind,
                     other, out);
}

// Keeps a message until LobbyDatabaseTakeHeldMessages collects it. It sets no limit on how many a
// receiver may have and does not check that the receiver exists.
LobbyDatabaseResult LobbyDatabaseHoldMessage(LobbyDatabase *db, const char *receiver, const char *sender,
                                             const char *body, int64_t when)
{
    sqlite3_stmt *s = Prepare(db, "INSERT INTO messenger_held (receiver, sender, body, sent) VALUES (?, ?, ?, ?)");
    if (s == nullptr) return LOBBY_DB_ERROR;
    sqlite3_bind_text(s, 1, receiver, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, sender, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, body, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 4, when);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok ? LOBBY_DB_OK : LOBBY_DB_ERROR;
}

int LobbyDatabaseCountHeldMessages(LobbyDatabase *db, const char *receiver)
{
    return CountWhere(db, "SELECT COUNT(*) FROM messenger_held WHERE receiver = ?", receiver, nullptr);
}

// Appends the receiver's held messages to out in id order, deletes them and returns their number;
// 0 when none were held. On -1 out is back to what it held before the call. IMMEDIATE takes the
// write lock at the start, so no other connection can add a message between the reading and the
// deletion, where it would be removed unread.
int LobbyDatabaseTakeHeldMessages(LobbyDatabase *db, const char *receiver, std::vector<LobbyHeldMessage> *out)
{
    // Read and removed in one transaction: each message is handed out once.
    if (!LobbyDatabaseTransaction(db, "BEGIN IMMEDIATE")) return -1;
    sqlite3_stmt *s = Prepare(db, "SELECT sender, body, sent FROM messenger_held WHERE receiver = ? ORDER BY id");
    sqlite3_stmt *d = Prepare(db, "DELETE FROM messenger_held WHERE receiver = ?");
    int count = 0;
    bool ok = s != nullptr && d != nullptr;
    if (ok)
    {
        sqlite3_bind_text(s, 1, receiver, -1, SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        {
            LobbyHeldMessage m;
            const unsigned char *sender = sqlite3_column_text(s, 0);
            const unsigned char *body = sqlite3_column_text(s, 1);
            m.Sender = sender != nullptr ? (const char *)sender : "";
            m.Body = body != nullptr ? (const char *)body : "";
            m.Sent = sqlite3_column_int64(s, 2);
            out->push_back(m);
            ++count;
        }
        // The deletion runs only after the reading has reached its end; if it broke off, messages
        // that were never read would be deleted with the rest.
        ok = rc == SQLITE_DONE;
        sqlite3_bind_text(d, 1, receiver, -1, SQLITE_TRANSIENT);
        ok = ok && sqlite3_step(d) == SQLITE_DONE;
    }
    // Finalized before the transaction ends, and on each path; finalizing a null statement does
    // nothing.
    sqlite3_finalize(s);
    sqlite3_finalize(d);
    if (!ok)
    {
        LobbyDatabaseTransaction(db, "ROLLBACK");
        // Takes back just the messages added by this call: with 3 in out before and 2 read, 5
        // shrink to 3 again. The rollback keeps them in the table, so leaving them in out would
        // deliver them twice.
        out->resize(out->size() - (size_t)count);
        return -1;
    }
    return LobbyDatabaseTransaction(db, "COMMIT") ? count : (out->resize(out->size() - (size_t)count), -1);
}

// Appends at most most names that contain the pattern, in alphabetical order without case, and
// returns their number. An empty pattern matches each persona; a negative most would lift the
// limit, as LIMIT works in SQLite. The pattern must not be null.
int LobbyDatabaseSearchPersonas(LobbyDatabase *db, const char *pattern, int most, std::vector<std::string> *out)
{
    // The pattern anywhere in the name, without case; its own '%' and '_' stand for themselves.
    std::string like = "%";
    for (const char *p = pattern; *p != 0; ++p)
    {
        // The backslash is escaped as well, since the ESCAPE clause makes it special: the pattern
        // a_b becomes %a\_b%, which finds "xa_by" but not "xacby".
        if (*p == '%' || *p == '_' || *p == '\\') like += '\\';
        like += *p;
    }
    like += '%';
    sqlite3_stmt *s = Prepare(db, "SELECT name FROM personas WHERE name LIKE ? ESCAPE '\\' ORDER BY name LIMIT ?");
    if (s == nullptr) return -1;
    // The pattern is still bound as a value: the escaping above serves LIKE alone, and quotes in
    // it need no care.
    sqlite3_bind_text(s, 1, like.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, most);
    int count = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
    {
        const unsigned char *text = sqlite3_column_text(s, 0);
        out->push_back(text != nullptr ? (const char *)text : "");
        ++count;
    }
    sqlite3_finalize(s);
    return count;
}
