/*
 * Runs the program through a shell in a temporary directory of its own and gathers its status,
 * both output streams and the directory, which lives as long as the FlumoRun that owns it. The
 * other functions prepare input as text: they load an example's files, edit control lines and can
 * rewrite node beds before the files go to RunFlumo.
 */
#include "helpers/run_flumo.h"

#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

FlumoRun RunFlumo(const std::map<std::string, std::string>& files, int processes,
                  const std::function<void(const std::filesystem::path&)>& prepare)
{
    FlumoRun run;
    // The test process stays where it is; only the shell changes directory.
    run.dir = std::make_unique<WorkDir>(false);
    for (const auto& [name, text] : files) run.dir->Write(name, text);
    if (prepare) prepare(run.dir->Path());

    std::string launch = FLUMO_BINARY;
    if (processes > 1)
        launch = std::string(FLUMO_MPIEXEC) + " --oversubscribe -n " + std::to_string(processes) + " " + launch;
    const std::string command = "cd '" + run.dir->Path().string() +
                                "' && OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 " + launch +
                                " > stdout.txt 2> stderr.txt < /dev/null";
    const int raw = std::system(command.c_str());
    // Signal 11 gives 139 either way: as the shell's own exit status for a killed child, or from
    // the sum here when the shell itself was killed.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.output = run.dir->Read("stdout.txt");
    run.errors = run.dir->Read("stderr.txt");
    return run;
}

std::map<std::string, std::string> ExampleChannelFiles(const std::map<std::string, std::string>& edit)
{
    return ExampleFiles("channel", edit);
}

std::map<std::string, std::string> ExampleFiles(const std::string& name, const std::map<std::string, std::string>& edit)
{
    const std::filesystem::path example = std::filesystem::path(FLUMO_EXAMPLES) / name;
    std::string control = ReadWholeFile(example / "control");
    for (const auto& [line, replacement] : edit) {
        // The map sorts the empty name first, so this text is appended before the named lines are
        // looked up.
        if (line.empty()) {
            control += replacement + "\n";
            continue;
        }
        // The line end in the key keeps "F 15" from matching the start of "F 159 0".
        const auto p = control.find(line + "\n");
        if (p == std::string::npos) throw std::runtime_error("examples/" + name + "/control has no line '" + line + "'");
        control.replace(p, line.size() + 1, replacement.empty() ? "" : replacement + "\n");
    }
    return {{"control", control}, {"unstruc", ReadWholeFile(example / "unstruc")}};
}

double CrossSlope(double y) { return 0.06 * y; }

std::string CrossSlopedUnstruc(const std::string& unstruc, double (*bed)(double))
{
    // Five fields led by an integer: the second is the bed, the last y. With the default slope "1
    // 0 1 2 5" becomes "1 0.300000 1 2 5 "; other lines pass unchanged.
    static const std::regex node(R"(^(\d+) (\S+) (\S+) (\S+) (\S+) ?$)");
    std::istringstream in(unstruc);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, node)) {
            const double y = std::stod(m[5]);
            line = m[1].str() + " " + std::to_string(bed(y)) + " " + m[3].str() + " " + m[4].str() + " " +
                   m[5].str() + " ";
        }
        out += line + "\n";
    }
    return out;
}
