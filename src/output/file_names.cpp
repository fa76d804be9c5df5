// Output file names and the replacing writer: every result and graphics writer builds its name
// here and writes through a temporary that takes the name only when the file is complete.
#include "output/file_names.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "frame/log.h"

std::string BlockFileName(const char* stem, const char* tail)
{
    std::string name = stem;
    if (FileBlockNumber > 0) name += ".mpi" + std::to_string(FileBlockNumber);
    return name + tail;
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

bool WritesFile(bool nameCarriesBlockNumber)
{
    return nameCarriesBlockNumber || ProcessCount <= 1 || ProcessRank == 0;
}

ReplacingOutputFile::~ReplacingOutputFile() { Discard(); }

bool ReplacingOutputFile::Open(const std::string& name, bool binary)
{
    Discard();
    name_ = name;
    temporary_ = name + ".tmp";
    file_ = std::fopen(temporary_.c_str(), binary ? "wb" : "w");
    error_ = file_ ? 0 : errno;
    return file_ != nullptr;
}

void ReplacingOutputFile::Discard()
{
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporary_.c_str());
}

bool ReplacingOutputFile::Commit()
{
    if (!file_) return false;
    errno = 0;
    const bool written = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && closed && std::rename(temporary_.c_str(), name_.c_str()) == 0) return true;
    error_ = errno ? errno : EIO;      // a write error seen earlier leaves errno unset at the close
    std::remove(temporary_.c_str());
    return false;
}

void OpenOutputOrExit(ReplacingOutputFile& file, const std::string& name, bool binary, const char* statusName)
{
    if (file.Open(name, binary)) return;
    char status[StatusLineLength];
    std::snprintf(status, sizeof status, "cannot open file '%s' ", statusName);
    FatalExit(-3, status, "Error: cannot open file '%s' for writing '%s': %s\n", file.TemporaryName().c_str(),
              name.c_str(), std::strerror(file.Error()));
}

void CommitOutputOrExit(ReplacingOutputFile& file)
{
    if (file.Commit()) return;
    char status[StatusLineLength];
    std::snprintf(status, sizeof status, "cannot write file '%s' ", file.Name().c_str());
    FatalExit(-3, status, "Error: writing file '%s' failed (%s); the earlier file of that name is kept\n",
              file.Name().c_str(), std::strerror(file.Error()));
}
