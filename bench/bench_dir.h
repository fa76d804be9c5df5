// Start of a benchmark program whose one argument is the directory it works (and logs) in.
#pragma once

#include <cstdio>
#include <filesystem>

// Moves into argv[1]; 0 when done, else the status to end with (2 wrong usage, 1 no such
// directory), after a line on standard error naming the program `name`.
inline int EnterBenchDir(int argc, char** argv, const char* name)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s dir\n", name);
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot work in %s\n", name, argv[1]);
        return 1;
    }
    return 0;
}
