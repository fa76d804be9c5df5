/*
 * Makes a uniquely named directory under the system's temporary one and removes it with its
 * contents at destruction, unless FLUMO_KEEP_TEST_DIRS is set.
 */
#include "helpers/work_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

WorkDir::WorkDir(bool enter) : entered_(enter)
{
    std::string pattern = (fs::temp_directory_path() / "flumo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
    if (entered_) {
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
}

WorkDir::~WorkDir()
{
    std::error_code ec;
    // Steps out before the directory is removed; the error_code overloads report failures in ec,
    // which is ignored, instead of throwing from the destructor.
    if (entered_) fs::current_path(previous_, ec);
    if (!std::getenv("FLUMO_KEEP_TEST_DIRS")) fs::remove_all(path_, ec);
}

void WorkDir::Write(const std::string& name, const std::string& text) const
{
    std::ofstream out(path_ / name, std::ios::binary);
    out << text;
}

std::string ReadWholeFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WorkDir::Read(const std::string& name) const { return ReadWholeFile(path_ / name); }

bool WorkDir::Exists(const std::string& name) const { return fs::exists(path_ / name); }
