// A fresh store and directory for the dispatcher, graphics and profile tests, and the check of a
// legacy VTK file with VTK's own reader.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "output/profiles.h"
#include "output/result_dispatcher.h"
#include "physics/boundary.h"

class OutputTest : public StoreTest {
protected:
    OutputTest() { Reset(); }
    ~OutputTest() override { Reset(); }

    static void Reset()
    {
        ForgetInterpolPoints();
        Graphics = BuiltInGraphicsWriters();
        stime = 0.0;
    }

    // The run title as the T data set leaves it: positions 1.. of Title.
    static void SetTitle(const char* text)
    {
        std::memset(Title, 0, sizeof Title);
        std::strncpy(Title + 1, text, sizeof Title - 2);
    }

    static std::string Fixture(const char* name) { return ReadWholeFile(std::filesystem::path(FLUMO_FIXTURES) / name); }
};

// Whether /usr/bin/python3 has VTK's legacy reader.
inline bool VtkAvailable()
{
    static const bool available =
        std::system("/usr/bin/python3 -c 'import vtkmodules.vtkIOLegacy' > /dev/null 2>&1") == 0;
    return available;
}

struct VtkCheck {
    int status;                          // 0: loaded without a message, every declared array found once
    std::string report;                  // "points N", "cells N", "array NAME", "message ...", "problem ..."
};

// Reads `file` (in the working directory) with tests/output/vtk_check.py.
inline VtkCheck CheckWithVtk(const std::string& file)
{
    const auto script = std::filesystem::path(FLUMO_FIXTURES).parent_path() / "output" / "vtk_check.py";
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + file + "' > vtk_check.out 2> vtk_check.err";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile("vtk_check.out") + ReadWholeFile("vtk_check.err")};
}
