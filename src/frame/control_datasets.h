// The tables of control data sets that the reader consults, one per group of data sets.
#pragma once

#include <span>

#include "frame/control_reader.h"

// Every table of data sets, searched in order by letter and number.
std::span<const DataSetTable> AllDataSetTables();

extern const DataSetTable DataSetsF1to99;    // F 1 to F 99
extern const DataSetTable DataSetsF100to199; // F 100 to F 199
extern const DataSetTable DataSetsF200to337; // F 200 to F 337
extern const DataSetTable DataSetsG;         // G
extern const DataSetTable DataSetsLetters;   // B, H, I, K, L, M, N, P, S, T and W
extern const DataSetTable DataSetsQ;         // Q

// The checks of every table that run again once the first pass is over.
void RepeatChecksAfterFirstPass();
