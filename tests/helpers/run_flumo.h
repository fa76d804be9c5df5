// Runs the program flumo in a fresh directory, alone or under mpiexec, and keeps what it left.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "helpers/work_dir.h"

struct FlumoRun {
    int status = -1;                     // exit status as the shell sees it (0..255)
    std::string output;                  // standard output
    std::string errors;                  // standard error
    std::unique_ptr<WorkDir> dir;        // the directory with the files the run left
    std::string File(const std::string& name) const { return dir->Read(name); }
    bool Has(const std::string& name) const { return dir->Exists(name); }
};

// Writes `files` into a new directory, lets `prepare` arrange it further (links, permissions),
// and runs flumo there with `processes` processes.
FlumoRun RunFlumo(const std::map<std::string, std::string>& files, int processes = 1,
                  const std::function<void(const std::filesystem::path&)>& prepare = {});

// The files of examples/channel, with its control file changed by `edit`: each line named is
// replaced by its value (removed when the value is empty); a value under an empty name is appended.
std::map<std::string, std::string> ExampleChannelFiles(const std::map<std::string, std::string>& edit = {});

// The control and unstruc files of the example directory `example`, the control file edited as above.
std::map<std::string, std::string> ExampleFiles(const std::string& example,
                                                const std::map<std::string, std::string>& edit = {});

// Bed level 0.06 y (m), 0 to 0.6 m across the example channel's 10 m width.
double CrossSlope(double y);

// The example's unstruc with the bed of every node at bed(y).
std::string CrossSlopedUnstruc(const std::string& unstruc, double (*bed)(double) = CrossSlope);
