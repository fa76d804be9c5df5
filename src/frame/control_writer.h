// Writers of control files: control.new with the settings in force, and a minimal default control.
#pragma once

#include <string>

// Name of the file WriteControlNew writes: "control.new", or for a process of rank above 0
// in a run of several processes "control.mpi%d.new" with its block number (rank plus one).
std::string ControlNewFileName();

// Writes the settings in force as control data sets to ControlNewFileName(); returns the
// result of closing the file. A file that cannot be opened ends the process with -4.
int WriteControlNew();

// Sets an even vertical distribution and three W 2 lines, then writes a minimal `control`;
// returns the result of closing the file. A file that cannot be opened ends the process with -4.
int WriteDefaultControl();
