// A unit-test fixture with a fresh store and working directory, for tests that read a control file.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/store.h"
#include "frame/control_reader.h"
#include "frame/task_driver.h"
#include "helpers/fatal.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"

// A data set that reads, and one that ends the run with `message` (exactly) and status 1.
struct RefusedCase {
    const char* accepted;
    const char* refused;
    const char* message;
};

class StoreTest : public ::testing::Test {
protected:
    StoreTest() { ResetStore(); Tasks = BuiltInTaskServices(); BDataSetReader = ReadBDataSet; }
    ~StoreTest() override { ResetStore(); Tasks = BuiltInTaskServices(); BDataSetReader = ReadBDataSet; }

    // Writes `control` and runs kread; the exit code when it ended the process.
    std::optional<int> ReadControl(const std::string& text)
    {
        dir.Write("control", text);
        return ExitCodeOf([] { kread(); });
    }
    std::string Log() const { return dir.Read("boogie.mpi1"); }

    // Every task of `control` on the grid file `unstruc`, from a fresh store; `readR` replaces
    // task R when given. The exit code when a task ended the process.
    std::optional<int> RunAllTasks(const std::string& control, const std::string& unstruc, int (*readR)() = nullptr)
    {
        ResetStore();
        Tasks = BuiltInTaskServices();
        if (readR) Tasks.byLetter['R' - 'A'] = readR;
        dir.Write("control", control);
        dir.Write("unstruc", unstruc);
        return ExitCodeOf([] { RunTasks(); });
    }

    void ExpectAcceptedThenRefused(const RefusedCase& k)
    {
        SCOPED_TRACE(k.refused);
        ResetStore();
        EXPECT_FALSE(ReadControl(k.accepted)) << k.accepted << AfterHeader(Log());
        ResetStore();
        EXPECT_EQ(1, ReadControl(k.refused));
        EXPECT_EQ(k.message, AfterHeader(Log()));   // exactly, line end or none
    }

    WorkDir dir;
};
