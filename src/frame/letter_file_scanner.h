// Numbers of the letter-driven input files timei and vegdata, read where the previous value
// ended: numeric syntax only, so that a data-set letter after a short data set is never eaten.
#pragma once

#include <cstdio>
#include <memory>

struct InputFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
// An input file closed on every way out, also when a refusal ends the reading.
using LetterInputFile = std::unique_ptr<std::FILE, InputFileCloser>;

// Skips white space and reads a decimal number ("%lf" syntax without the words inf and nan),
// finite and within 1e30 in magnitude. False when none stands there: a character that cannot
// start a number stays unread; a started number that is not complete ("-", "1e") is consumed.
bool ScanReal(std::FILE* f, double& v);

// The same for an integer ("%d" syntax: optional sign and digits) that fits 32 bits.
bool ScanInt(std::FILE* f, int& v);

// Skips white space and reads the next character; false at the end of the file.
bool ScanLetter(std::FILE* f, char& c);
