/*
 * Keeps text settings in one INI file in the user's configuration folder, with a section for each
 * root and key and a "value=text" line for each value. A read fetches the lines, from a copy in
 * memory while the file on disk is unchanged, and searches them; a write or delete edits that list
 * and replaces the whole file. International keys of the current user that the file lacks are
 * answered from the POSIX locale. Refused files and failed writes leave a message to be collected
 * by PlatformSettingsTakeWarning. The copy and the messages are static data without a lock, so
 * calls must not overlap between threads.
 */
#include "platform/Settings.h"

#include "platform/FileReplace.h"
#include "platform/Files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// SectionName picks an entry by position. The names are part of the file format: changing one
// orphans the sections already saved under it.
static const char *const kRootNames[2] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

// The file as last read: its lines, and what identified it on disk then. Reads
// and writes use the copy while the file is unchanged.
struct SettingsFileCopy
{
    bool Valid;
    std::string Path;
    dev_t Device;
    ino_t Inode;
    off_t Size;
    struct timespec Modified;
    std::vector<std::string> Lines;
};

static SettingsFileCopy sCopy;
static int sFileReads;
static std::string sRefusedPath;    // the refusal said last: the file, its identity and why
static std::string sWarning;        // a refusal not yet taken by PlatformSettingsTakeWarning
static bool sWarningPending;
static bool sWriteFailureSaid;      // a failed write was said and no write has gone through since

// A file replaced by another has a new inode, and one edited in place normally shows a new size or
// time. The path is compared as well, since the environment may name another file later.
static bool SameFile(const SettingsFileCopy &copy, const std::string &path, const struct stat &info)
{
    return copy.Valid && copy.Path == path && copy.Device == info.st_dev && copy.Inode == info.st_ino &&
           copy.Size == info.st_size && copy.Modified.tv_sec == info.st_mtim.tv_sec &&
           copy.Modified.tv_nsec == info.st_mtim.tv_nsec;
}

// The identity and the lines must belong together: info has to describe the very file that holds
// these lines, or later reads would trust a stale copy.
static void Remember(const std::string &path, const struct stat &info, const std::vector<std::string> &lines)
{
    sCopy.Valid = true;
    sCopy.Path = path;
    sCopy.Device = info.st_dev;
    sCopy.Inode = info.st_ino;
    sCopy.Size = info.st_size;
    sCopy.Modified = info.st_mtim;
    sCopy.Lines = lines;
}

// A settings file that is not used: said once per file, kept untouched.
static void Refuse(const std::string &path, const struct stat &info, const std::string &why)
{
    // The reason is part of the identity, so a file that is too large is reported again when its
    // size changes, but not on each read.
    const std::string refusal = path + "\n" + std::to_string((unsigned long long)info.st_dev) + ":" +
                                std::to_string((unsigned long long)info.st_ino) + "\n" + why;
    if (sRefusedPath == refusal)
    {
        return;
    }
    sRefusedPath = refusal;
    sWarning = "the settings file \"" + path + "\" " + why + "; the defaults are used and it is left as it is";
    sWarningPending = true;
}

// Accepts both line endings: "a\r\nb\n" gives "a" and "b", and the final newline adds no empty
// line. Empty lines in between are kept, so a rewrite preserves them, though WriteLines ends every
// line with a plain newline.
static void SplitLines(const std::string &text, std::vector<std::string> *lines)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        if (end == std::string::npos && line.empty())
        {
            break;
        }
        lines->push_back(line);
        if (end == std::string::npos)
        {
            break;
        }
        start = end + 1;
    }
}

// With HOME=/home/u and no XDG_CONFIG_HOME the result is "/home/u/.config/vexorun/settings.ini".
// False when neither variable gives a folder or when out is too small for the path and its
// terminator.
bool PlatformSettingsPath(char *out, int outSize)
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string path;
    // A relative XDG_CONFIG_HOME is ignored, as it would make the file depend on the working
    // directory.
    if (config != nullptr && config[0] == '/')
    {
        path = config;
    }
    else
    {
        const char *home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
        {
            return false;
        }
        path = std::string(home) + "/.config";
    }
    path += "/vexorun/settings.ini";
    if (int(path.size()) >= outSize)
    {
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Folds only ASCII letters, whatever the locale, and treats '/' and '\\' as equal, so "control
// panel/international" finds "Control Panel\\International".
static bool EqualNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x == '/') x = '\\';
        if (y == '/') y = '\\';
        if (x != y)
        {
            return false;
        }
    }
    return true;
}

static std::string SectionName(PlatformSettingsRoot root, const char *key)
{
    return std::string(kRootNames[root == PLATFORM_SETTINGS_CURRENT_USER ? 1 : 0]) + "\\" + key;
}

// The lines of the settings file: none when it is missing, and none when it is
// refused (not a regular file, or larger than PLATFORM_SETTINGS_MAX_BYTES).
// The file is read whole in one go, and only again once it has changed on disk.
// False when the file is refused.
static bool ReadLines(std::vector<std::string> *lines)
{
    char path[PLATFORM_SETTINGS_PATH_LENGTH];
    if (!PlatformSettingsPath(path, sizeof(path)))
    {
        return true;
    }
    struct stat info;
    if (stat(path, &info) != 0)
    {
        // A missing file also forgets the last refusal, so if a bad file turns up again it is
        // reported anew.
        sCopy.Valid = false;
        sRefusedPath.clear();
        return true;
    }
    if (!S_ISREG(info.st_mode))
    {
        Refuse(path, info, "is not a regular file");
        return false;
    }
    if (info.st_size > PLATFORM_SETTINGS_MAX_BYTES)
    {
        Refuse(path, info, "is " + std::to_string((long long)info.st_size) + " bytes, more than a settings file may be (" +
                         std::to_string(PLATFORM_SETTINGS_MAX_BYTES) + ")");
        return false;
    }
    if (SameFile(sCopy, path, info))
    {
        *lines = sCopy.Lines;
        return true;
    }
    // Opened without waiting and checked again: the file may have been replaced meanwhile.
    int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
    {
        return true;
    }
    std::string text;
    // Overwrites info with the state of the opened handle. Remember below therefore records the
    // file the bytes came from, even if the path was replaced after the first stat.
    bool usable = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= PLATFORM_SETTINGS_MAX_BYTES;
    if (usable)
    {
        text.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < text.size())
        {
            // A read may return fewer bytes than asked for, so the loop goes on until the size is
            // reached. An early end of file or an error stops it, and the text is cut to what
            // arrived.
            ssize_t got = read(file, &text[done], text.size() - done);
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            if (got <= 0)
            {
                break;
            }
            done += size_t(got);
        }
        text.resize(done);
    }
    close(file);
    if (!usable)
    {
        Refuse(path, info, "changed while it was read");
        return false;
    }
    // Counted only here, after the file was really read; answers from the copy leave the count
    // alone.
    ++sFileReads;
    sRefusedPath.clear();
    SplitLines(text, lines);
    Remember(path, info, *lines);
    return true;
}

// Finds a value line of a section: returns its line index, or -1. sectionEnd
// receives the index after the section's last line (-1 when there is no section).
static int FindValue(const std::vector<std::string> &lines, const std::string &section, const char *value, int *sectionEnd)
{
    // The search does not stop at the first match. If a value is repeated the last line wins, and
    // if a section is repeated its lines are searched too and sectionEnd belongs to the last one.
    bool inSection = false;
    int found = -1;
    *sectionEnd = -1;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string &line = lines[i];
        if (!line.empty() && line[0] == '[')
        {
            size_t close = line.rfind(']');
            // For "[ab]" the bracket is at index 3, so 2 characters are taken from index 1.
            // Without a closing bracket the rest of the line is the name.
            std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            inSection = EqualNoCase(name, section);
            if (inSection)
            {
                *sectionEnd = int(i) + 1;
            }
            continue;
        }
        if (!inSection)
        {
            continue;
        }
        *sectionEnd = int(i) + 1;
        size_t equals = line.find('=');
        // A null value matches nothing but still lets sectionEnd be filled in, which is how
        // PlatformSettingsKeyExists looks for a section alone.
        if (value != nullptr && equals != std::string::npos && EqualNoCase(line.substr(0, equals), value))
        {
            found = int(i);
        }
    }
    return found;
}

// Splits the locale (LC_ALL, else LANG) into language and country, "en" and "US".
static bool LocaleParts(std::string *language, std::string *country)
{
    const char *locale = std::getenv("LC_ALL");
    // An LC_ALL that is set but empty counts as unset.
    if (locale == nullptr || locale[0] == '\0')
    {
        locale = std::getenv("LANG");
    }
    if (locale == nullptr)
    {
        return false;
    }
    std::string text(locale);
    // Drops the encoding and modifier: "en_US.UTF-8" becomes "en_US", which splits into "en" and
    // "US". A locale such as "C" has no underscore and gives false.
    size_t cut = text.find_first_of(".@");
    if (cut != std::string::npos)
    {
        text.resize(cut);
    }
    size_t underscore = text.find('_');
    if (underscore == std::string::npos)
    {
        return false;
    }
    *language = text.substr(0, underscore);
    *country = text.substr(underscore + 1);
    return !language->empty() && !country->empty();
}

struct LocaleRow
{
    const char *Language;
    const char *Country;
    const char *Lcid;
};

// Looked up by language and country together, since one country can have several rows: "en" and
// "fr" with "CA" give different values. PlatformSettingsUserInAmerica compares against the US and
// CA values, so they must change together.
static const LocaleRow kLocales[] = {
    {"en", "US", "00000409"}, {"en", "CA", "00001009"}, {"fr", "CA", "00000C0C"}, {"en", "GB", "00000809"},
    {"fr", "FR", "0000040C"}, {"de", "DE", "00000407"}, {"it", "IT", "00000410"}, {"es", "ES", "00000C0A"},
    {"ja", "JP", "00000411"}, {"ko", "KR", "00000412"}, {"zh", "TW", "00000404"}, {"zh", "CN", "00000804"},
    {"th", "TH", "0000041E"}, {"sv", "SE", "0000041D"}, {"da", "DK", "00000406"}, {"nl", "NL", "00000413"},
    {"en", "AU", "00000C09"}, {"en", "IE", "00001809"}, {"de", "AT", "00000C07"}, {"pt", "BR", "00000416"},
};

struct NationRow
{
    const char *Country;
    const char *Nation;
};

// Looked up by country alone, so "es_US" gets "244" here although kLocales has no row for it.
static const NationRow kNations[] = {
    {"US", "244"}, {"CA", "39"}, {"GB", "242"}, {"FR", "84"}, {"DE", "94"}, {"IT", "118"}, {"ES", "217"},
    {"JP", "122"}, {"KR", "134"}, {"TW", "237"}, {"CN", "45"}, {"TH", "227"}, {"SE", "221"}, {"DK", "61"},
    {"NL", "176"}, {"AU", "12"}, {"IE", "68"}, {"AT", "14"}, {"BR", "32"},
};

// Answers the international keys of the current user from the POSIX locale.
static bool ReadFromLocale(const char *key, const char *value, std::string *out)
{
    std::string language, country;
    if (!LocaleParts(&language, &country))
    {
        return false;
    }
    if (EqualNoCase(key, "Control Panel\\International\\Geo"))
    {
        for (const NationRow &row : kNations)
        {
            if (country == row.Country)
            {
                // A null value only asks whether the key can be answered. Any other name than
                // "Nation" does not exist under this key.
                if (value != nullptr && !EqualNoCase(value, "Nation"))
                {
                    return false;
                }
                *out = row.Nation;
                return true;
            }
        }
        return false;
    }
    if (EqualNoCase(key, "Control Panel\\International"))
    {
        for (const LocaleRow &row : kLocales)
        {
            if (language == row.Language && country == row.Country)
            {
                if (value != nullptr && !EqualNoCase(value, "Locale"))
                {
                    return false;
                }
                *out = row.Lcid;
                return true;
            }
        }
    }
    return false;
}

bool PlatformSettingsKeyExists(PlatformSettingsRoot root, const char *key)
{
    std::vector<std::string> lines;
    // The result is not needed: a refused file leaves the lines empty, so the answer falls back to
    // the locale as if there were no file.
    ReadLines(&lines);
    int sectionEnd;
    FindValue(lines, SectionName(root, key), nullptr, &sectionEnd);
    if (sectionEnd >= 0)
    {
        return true;
    }
    std::string unused;
    return root == PLATFORM_SETTINGS_CURRENT_USER && ReadFromLocale(key, nullptr, &unused);
}

bool PlatformSettingsRead(PlatformSettingsRoot root, const char *key, const char *value, char *out, int outSize)
{
    std::vector<std::string> lines;
    ReadLines(&lines);
    int sectionEnd;
    int line = FindValue(lines, SectionName(root, key), value, &sectionEnd);
    std::string text;
    if (line >= 0)
    {
        // Cuts at the first '=', so the text may hold more of them: "a=b=c" reads as "b=c" for the
        // value "a".
        text = lines[size_t(line)].substr(lines[size_t(line)].find('=') + 1);
    }
    else if (sectionEnd >= 0 || root != PLATFORM_SETTINGS_CURRENT_USER || !ReadFromLocale(key, value, &text))
    {
        return false;
    }
    // Text that does not fit is refused rather than cut short, and out is left untouched.
    if (outSize <= 0 || int(text.size()) >= outSize)
    {
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// Creates every folder of the path up to its last '/'.
static bool MakeParentFolders(const char *path)
{
    std::string folder(path);
    // Starts at 1 to skip the leading '/', which would give an empty folder name.
    for (size_t i = 1; i < folder.size(); ++i)
    {
        if (folder[i] == '/')
        {
            std::string part = folder.substr(0, i);
            // mkdir fails for folders that exist already, so a failure counts only if no folder is
            // there afterwards. New folders are open to their owner alone.
            if (mkdir(part.c_str(), 0700) != 0)
            {
                struct stat info;
                if (stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                {
                    return false;
                }
            }
        }
    }
    return true;
}

// A write that failed: said once until a write goes through again.
static void WriteFailed(const char *path)
{
    if (sWriteFailureSaid)
    {
        return;
    }
    sWriteFailureSaid = true;
    // There is one message slot: this replaces a refusal that has not been collected yet.
    sWarning = std::string("the settings file \"") + path +
               "\" could not be written (its folder is missing, read-only or full); the settings changed now last "
               "only for this run";
    sWarningPending = true;
}

// Writes the lines as the settings file through a replacement (platform/FileReplace.h),
// so a failed write never leaves half a file.
static bool WriteLines(const std::vector<std::string> &lines)
{
    char path[PLATFORM_SETTINGS_PATH_LENGTH];
    if (!PlatformSettingsPath(path, sizeof(path)))
    {
        return false;
    }
    if (!MakeParentFolders(path))
    {
        WriteFailed(path);
        return false;
    }
    std::string text;
    for (const std::string &line : lines)
    {
        text += line;
        text += '\n';
    }
    const PlatformWriteBlock block = {text.data(), int64_t(text.size())};
    const PlatformReplaceResult written =
        PlatformReplaceFile(path, &block, 1, PLATFORM_REPLACE_EXACT | PLATFORM_REPLACE_PRIVATE);
    // A folder that was not synced counts as written, so the copy is refreshed and no warning is
    // raised.
    if (written != PLATFORM_REPLACE_OK && written != PLATFORM_REPLACE_FOLDER_NOT_SYNCED)
    {
        WriteFailed(path);
        return false;
    }
    // Lets the next failure be reported again.
    sWriteFailureSaid = false;
    struct stat info;
    if (stat(path, &info) == 0)
    {
        // The lines just written become the copy, so the next read need not open the file unless
        // it changes again.
        Remember(path, info, lines);
    }
    return true;
}

static bool ValidText(const char *text)
{
    for (; *text != '\0'; ++text)
    {
        if (*text == '\n' || *text == '\r')
        {
            return false;
        }
    }
    return true;
}

// Adds or changes one value and rewrites the file. A refused file makes this fail before anything
// is written, which is what keeps that file as it is.
bool PlatformSettingsWrite(PlatformSettingsRoot root, const char *key, const char *value, const char *text)
{
    // Each check protects the line format. A line break would split the entry, an '=' in the name
    // would move the point where reads cut it, and a name starting with '[' would be read as a
    // section header. An '=' in the text is allowed.
    if (!ValidText(key) || !ValidText(value) || !ValidText(text) || std::strchr(value, '=') != nullptr ||
        std::strchr(key, ']') != nullptr || value[0] == '[' || value[0] == '\0')
    {
        return false;
    }
    std::vector<std::string> lines;
    if (!ReadLines(&lines))
    {
        return false;
    }
    std::string section = SectionName(root, key);
    int sectionEnd;
    int line = FindValue(lines, section, value, &sectionEnd);
    std::string entry = std::string(value) + "=" + text;
    if (line >= 0)
    {
        lines[size_t(line)] = entry;
    }
    else if (sectionEnd >= 0)
    {
        // Goes in after the section's last line. With the header at index 4 and entries at 5 and
        // 6, sectionEnd is 7, so the new line lands ahead of the next header.
        lines.insert(lines.begin() + sectionEnd, entry);
    }
    else
    {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    return WriteLines(lines);
}

bool PlatformSettingsDelete(PlatformSettingsRoot root, const char *key, const char *value)
{
    std::vector<std::string> lines;
    if (!ReadLines(&lines))
    {
        return false;
    }
    int sectionEnd;
    int line = FindValue(lines, SectionName(root, key), value, &sectionEnd);
    if (line < 0)
    {
        // Deleting a value that is not there succeeds without touching the file.
        return true;
    }
    // The section header stays even when its last value goes, so the key still exists and still
    // hides the locale.
    lines.erase(lines.begin() + line);
    return WriteLines(lines);
}

// Hands out each message once, then null until another is recorded. The pointer refers to the
// static string, so it must be used or copied before a later call records a new message.
const char *PlatformSettingsTakeWarning()
{
    if (!sWarningPending)
    {
        return nullptr;
    }
    sWarningPending = false;
    return sWarning.c_str();
}

int PlatformSettingsFileReads()
{
    return sFileReads;
}

bool PlatformSettingsUserInAmerica()
{
    static const char kGeo[] = "Control Panel\\International\\Geo";
    static const char kInternational[] = "Control Panel\\International";
    char text[257];
    // The Geo key decides alone when it exists: without a readable "Nation" the answer is false,
    // and the locale key is not consulted. "244" and "39" are the US and CA rows of kNations.
    if (PlatformSettingsKeyExists(PLATFORM_SETTINGS_CURRENT_USER, kGeo))
        return PlatformSettingsRead(PLATFORM_SETTINGS_CURRENT_USER, kGeo, "Nation", text, sizeof(text)) &&
               (std::strcmp(text, "244") == 0 || std::strcmp(text, "39") == 0);
    if (!PlatformSettingsKeyExists(PLATFORM_SETTINGS_CURRENT_USER, kInternational) ||
        !PlatformSettingsRead(PLATFORM_SETTINGS_CURRENT_USER, kInternational, "Locale", text, sizeof(text)))
        return false;
    // The en-US, en-CA and fr-CA rows of kLocales. Case is ignored because a file edited by hand
    // may hold "00000c0c".
    return strcasecmp(text, "00000409") == 0 || strcasecmp(text, "00001009") == 0 || strcasecmp(text, "00000C0C") == 0;
}
