// Reader of the control file: data-set syntax, the tables of data sets and kread itself.
#pragma once

#include <cstddef>
#include <cstdio>
#include <limits>

// Accepted closed or open interval of a value.
struct Range {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool loOpen = false, hiOpen = false;
    bool Holds(double v) const;
};
constexpr Range AnyValue() { return {}; }
constexpr Range Closed(double lo, double hi) { return {lo, hi, false, false}; }
constexpr Range AtLeast(double lo) { Range r; r.lo = lo; return r; }
constexpr Range Above(double lo) { Range r; r.lo = lo; r.loOpen = true; return r; }
constexpr Range AtMost(double hi) { Range r; r.hi = hi; return r; }
constexpr Range AboveAtMost(double lo, double hi) { return {lo, hi, true, false}; }

// One value of a data set: its type, where it is stored and what is accepted.
struct DataSetValue {
    char type = 0;                       // 'd' int, 'f' double, 'c' char
    void* target = nullptr;
    Range range;
    const char* letters = nullptr;       // 'c': the accepted letters, nullptr any
};
inline DataSetValue Int(int* p, Range r = AnyValue()) { return {'d', p, r, nullptr}; }
inline DataSetValue Real(double* p, Range r = AnyValue()) { return {'f', p, r, nullptr}; }
inline DataSetValue Letter(char* p, const char* accepted = nullptr) { return {'c', p, AnyValue(), accepted}; }

constexpr int AnyNumber = -1000000;      // row serves every number of its letter
constexpr int MaxDataSetValues = 12;

struct DataSetContext;

// One data set: letter and number, the scanf format of its values, their targets and checks,
// and hand-written code for what the table cannot say.
struct DataSetRow {
    char letter = 0;
    int number = 0;
    const char* format = nullptr;        // read at once into the targets of `values`
    DataSetValue values[MaxDataSetValues] = {};
    int count = 0;                       // values that must be read; 0: none is required
    const char* message = nullptr;       // failure text; nullptr: "Error for F %d in control"
    int code = 1;                        // exit code of a failed check
    void (*read)(DataSetContext&) = nullptr;   // replaces the generic read
    void (*after)(DataSetContext&) = nullptr;  // side effects after a generic read
};

// A group of data sets; `afterFirstPass` repeats the checks that a later data set could make
// stale (run once every data set of the first pass is known), nullptr when there are none.
struct DataSetTable {
    const DataSetRow* rows;
    std::size_t size;
    void (*afterFirstPass)() = nullptr;
};

// What a hand-written data-set reader sees.
struct DataSetContext {
    FILE* file;
    const DataSetRow& row;
    int number;                          // the number read after the letter
    int valuesRead;                      // values that the generic read stored
    [[noreturn]] void Fail() const;      // the row's message and exit code
    // A check of its own: the row's message, then value i (from 0) and the range it must lie in.
    [[noreturn]] void RefuseValue(int i, Range accepted) const;
    // Values read with a scanf-like format by the number scanner, returning the count stored as
    // fscanf does; a number its target cannot hold (beyond 32 bits, 1e30, not finite) fails the row.
    template <class... T>
    int Scan(const char* format, T*... targets) const
    {
        void* const p[] = {static_cast<void*>(targets)...};
        return ScanValues(format, p, int(sizeof...(T)));
    }
    int ScanValues(const char* format, void* const* targets, int count) const;
};

// Characters of the data set read one at a time into buffer[first..last], stopping after the
// first character that is not printable; returns the last position stored, first - 1 when none.
int ReadCharacterString(FILE* f, char* buffer, int first, int last);

// Reads the control file: defaults, first pass, checks, structured store, second pass, files.
void kread();

// The reader of the second pass's B data sets, at a B that the first pass met outside every
// data set (tests replace it); nullptr passes them over.
extern void (*BDataSetReader)(FILE* control);
// The B data set: block definitions, read from just after the letter.
void ReadBDataSet(FILE* control);

// The letters that start a data set in the first pass.
bool IsFirstPassLetter(int c);
