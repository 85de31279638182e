// The replay driver a fuzz target links in the default build, in place of
// libFuzzer: it runs the target once over each input it is given and over each
// file of each folder it is given (in name order), and fails when an input
// cannot be read, when no input was given, when one input runs longer than the
// per-input limit (-timeout=N seconds, 25 by default), or when the target
// printed anything of its own (a fuzz target prints nothing per input). A
// crash names the input it happened on. libFuzzer's other options (-runs=...)
// are accepted and ignored, so a run written for libFuzzer replays unchanged.
// Files are opened by the names given when their turn comes: a target that
// leaves the working folder changed fails the next read.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace
{
int sReportFd = 2;
char sCurrent[4096];

void Report(const char *a, const char *b = "", const char *c = "")
{
    for (const char *text : {a, b, c})
    {
        const ssize_t ignored = write(sReportFd, text, strlen(text));
        (void)ignored;
    }
}

void OnSignal(int signal)
{
    if (signal == SIGALRM)
    {
        Report("replay: the input ran longer than its time limit: ", sCurrent, "\n");
        _exit(1);
    }
    Report("replay: ", strsignal(signal), " on input ");
    Report(sCurrent, "\n");
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void Catch(int signal)
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signal, &action, nullptr);
}

// The inputs a path names: the path itself, or the regular files of the folder.
bool AddInputs(const std::string &path, std::vector<std::string> *inputs)
{
    struct stat s;
    if (stat(path.c_str(), &s) != 0)
    {
        Report("replay: no such input: ", path.c_str(), "\n");
        return false;
    }
    if (!S_ISDIR(s.st_mode))
    {
        inputs->push_back(path);
        return true;
    }
    DIR *folder = opendir(path.c_str());
    if (folder == nullptr)
    {
        Report("replay: cannot list ", path.c_str(), "\n");
        return false;
    }
    std::vector<std::string> names;
    while (const dirent *entry = readdir(folder))
    {
        const std::string name = path + "/" + entry->d_name;
        if (entry->d_name[0] != '.' && stat(name.c_str(), &s) == 0 && S_ISREG(s.st_mode)) names.push_back(name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    inputs->insert(inputs->end(), names.begin(), names.end());
    return true;
}

bool ReadInput(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), file)) > 0) bytes->insert(bytes->end(), block, block + got);
    const bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    unsigned timeout = 25;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i][0] == '-')
        {
            if (strncmp(argv[i], "-timeout=", 9) == 0) timeout = (unsigned)atoi(argv[i] + 9);
            continue;
        }
        if (!AddInputs(argv[i], &inputs)) return 1;
    }
    if (inputs.empty())
    {
        Report("replay: no input to run\n");
        return 1;
    }

    // What the target prints goes to a scratch file, read once every input ran.
    fflush(nullptr);
    sReportFd = dup(2);
    const int savedOut = dup(1);
    FILE *printed = tmpfile();
    if (sReportFd < 0 || savedOut < 0 || printed == nullptr) return 1;
    dup2(fileno(printed), 1);
    dup2(fileno(printed), 2);
    Catch(SIGALRM);
    Catch(SIGABRT);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A sanitizer reports these itself, with more to say.
    Catch(SIGSEGV);
    Catch(SIGBUS);
    Catch(SIGFPE);
    Catch(SIGILL);
#endif

    std::vector<uint8_t> bytes;
    for (const std::string &path : inputs)
    {
        snprintf(sCurrent, sizeof(sCurrent), "%s", path.c_str());
        if (!ReadInput(path, &bytes))
        {
            Report("replay: cannot read ", path.c_str(), "\n");
            return 1;
        }
        // The input in a block of its own size, so that a read past its end is one.
        uint8_t *data = (uint8_t *)malloc(bytes.empty() ? 1 : bytes.size());
        if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
        alarm(timeout);
        LLVMFuzzerTestOneInput(data, bytes.size());
        alarm(0);
        free(data);
    }

    fflush(nullptr);
    dup2(savedOut, 1);
    dup2(sReportFd, 2);
    fseek(printed, 0, SEEK_END);
    const long size = ftell(printed);
    if (size > 0)
    {
        rewind(printed);
        char line[512];
        for (int shown = 0; shown < 20 && fgets(line, sizeof(line), printed) != nullptr; ++shown) fputs(line, stderr);
        fprintf(stderr, "replay: the fuzz target printed %ld byte(s) of its own over %zu input(s)\n", size,
                inputs.size());
        return 1;
    }
    return 0;
}
