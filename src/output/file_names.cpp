// Output file names and the replacing writer: every result and graphics writer builds its name
// here and writes through a temporary that takes the name only when the file is complete.
#include "output/file_names.h"

#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "frame/log.h"

std::string BlockFileName(const char* stem, const char* tail)
{
    std::string name = stem;
    if (FileBlockNumber > 0) name += ".mpi" + std::to_string(FileBlockNumber);
    return name + tail;
}

std::string OwnBlockFileName(const char* stem, const char* tail)
{
    return ProcessRank > 0 ? BlockFileName(stem, tail) : std::string(stem) + tail;
}

std::string SeriesFileName(const std::string& prefix, int n, int digits, const char* suffix)
{
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", digits, n);
    return prefix + number + suffix;
}

// Taken by any directory entry, also one that cannot be read or a link that leads nowhere.
static bool NameTaken(const std::string& name)
{
    struct stat s;
    return lstat(name.c_str(), &s) == 0;
}

std::string NextFreeSeriesFileName(const std::string& prefix, int digits, const char* suffix)
{
    for (int n = 0; n < LastSeriesNumber; ++n) {
        std::string name = SeriesFileName(prefix, n, digits, suffix);
        if (!NameTaken(name)) return name;
    }
    return SeriesFileName(prefix, LastSeriesNumber, digits, suffix);
}

bool ResultSeriesMode() { return ResultSeriesInterval != 0 || IntermediateResultsStart != 0; }

bool WritesFile(bool nameCarriesBlockNumber, const std::string& file)
{
    if (nameCarriesBlockNumber || ProcessCount <= 1 || ProcessRank == 0) return true;
    static std::set<std::string> logged;   // one line per file (directory and name) and process
    char directory[PATH_MAX] = "";
    if (!file.empty() && logged.insert(std::string(getcwd(directory, sizeof directory) ? directory : "") + "/" + file).second)
        AppendToLog("The file '%s' has no block number: the process of rank 0 writes it, this process (rank %d) "
                    "does not\n",
                    file.c_str(), ProcessRank);
    return false;
}

// Where a name leads: the final target of a chain of symbolic links (relative links taken from
// the directory of the link), or the name itself.
static std::string ResolvedTarget(const std::string& name)
{
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat s;
        if (lstat(path.c_str(), &s) != 0 || !S_ISLNK(s.st_mode)) return path;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link);
        if (n <= 0 || std::size_t(n) >= sizeof link) return path;
        const std::string to(link, std::size_t(n));
        const std::size_t slash = path.rfind('/');
        path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
    return path;                         // a loop: stat then fails with ELOOP
}

// Permission bits of a new file: what the process's umask leaves of rw-rw-rw-.
static mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

ReplacingOutputFile::~ReplacingOutputFile() { Discard(); }

bool ReplacingOutputFile::Open(const std::string& name, bool binary)
{
    Discard();
    name_ = name;
    target_ = ResolvedTarget(name);
    temporary_.clear();
    error_ = 0;
    const char* mode = binary ? "wb" : "w";
    struct stat s;
    const bool exists = stat(target_.c_str(), &s) == 0;
    if (!exists && errno != ENOENT) error_ = errno;                      // a link loop, a path through a file
    else if (exists && S_ISDIR(s.st_mode)) error_ = EISDIR;
    else if (exists && S_ISREG(s.st_mode) && (access(target_.c_str(), W_OK) != 0 || (s.st_mode & 0222) == 0))
        error_ = EACCES;                                                 // read-only, for root too
    if (error_ != 0) return false;
    if (exists && !S_ISREG(s.st_mode)) {           // a device or a pipe takes the content directly
        file_ = std::fopen(target_.c_str(), mode);
        error_ = file_ ? 0 : errno;
        return file_ != nullptr;
    }

    std::string pattern = target_ + ".tmpXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    temporary_ = pattern;
    fchmod(fd, exists ? s.st_mode & 07777 : NewFileMode());
    file_ = fdopen(fd, mode);
    if (!file_) {
        error_ = errno;
        close(fd);
        std::remove(temporary_.c_str());
        return false;
    }
    return true;
}

void ReplacingOutputFile::Discard()
{
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

bool ReplacingOutputFile::Commit()
{
    if (!file_) return false;
    errno = 0;
    const bool written = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && closed && (temporary_.empty() || std::rename(temporary_.c_str(), target_.c_str()) == 0))
        return true;
    error_ = errno ? errno : EIO;      // a write error seen earlier leaves errno unset at the close
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    return false;
}

void OpenOutputOrExit(ReplacingOutputFile& file, const std::string& name, bool binary, const char* statusName)
{
    if (file.Open(name, binary)) return;
    char status[StatusLineLength];
    std::snprintf(status, sizeof status, "cannot open file '%s' ", statusName);
    const std::string target = file.Target() != name ? " (the link leads to '" + file.Target() + "')" : "";
    FatalExit(-3, status, "Error: cannot open file '%s' for writing%s: %s\n", name.c_str(), target.c_str(),
              std::strerror(file.Error()));
}

void CommitOutputOrExit(ReplacingOutputFile& file)
{
    if (file.Commit()) return;
    char status[StatusLineLength];
    std::snprintf(status, sizeof status, "cannot write file '%s' ", file.Name().c_str());
    FatalExit(-3, status, "Error: writing file '%s' failed (%s); the earlier file of that name is kept\n",
              file.Name().c_str(), std::strerror(file.Error()));
}
