/*
 * Sets up a lobby server's folder step by step and returns false at the first step that fails,
 * leaving earlier steps in place. The certificates come before the database file, whose exclusive
 * creation refuses a folder that already holds one. LobbyDatabaseOpen then fills the still empty
 * file with its tables, and the connection is closed again.
 */
#include "server/LobbyDataFolder.h"

#include "server/LobbyCertificates.h"
#include "server/LobbyDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void LobbyDefaultCaKeyPath(const char *folder, char *out, int capacity)
{
    // Trailing slashes go, or the key would land inside the folder: "/srv/lobby/" gives
    // "/srv/lobby-ca-key.pem".
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/') --length;
    std::snprintf(out, (size_t)capacity, "%.*s-ca-key.pem", (int)length, folder);
}

bool LobbyDataFolderMake(const char *folder, uint32_t extraAddress, const char *caKeyPath)
{
    // The accounts' hashes and the server's key are for its owner alone.
    struct stat info;
    if (stat(folder, &info) != 0 && errno == ENOENT && mkdir(folder, 0700) != 0)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot use %s: %s\n", folder, std::strerror(errno));
        return false;
    }
    char defaultKey[1024];
    if (caKeyPath == nullptr)
    {
        LobbyDefaultCaKeyPath(folder, defaultKey, sizeof(defaultKey));
        caKeyPath = defaultKey;
    }
    if (!LobbyCertificatesMake(folder, extraAddress, caKeyPath)) return false;
    char path[1024];
    std::snprintf(path, sizeof(path), "%s/%s", folder, kLobbyDatabaseFile);
    // SQLite gives its journal the database file's permissions.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
    {
        std::fprintf(stderr, "vexorun-lobby: cannot create %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // SQLite takes an empty file as a new database.
    close(fd);
    LobbyDatabase *db = LobbyDatabaseOpen(path);
    if (db == nullptr) return false;
    LobbyDatabaseClose(db);
    return true;
}
