// Messages between the neighbouring blocks of the process chain (ranks - 1 and + 1), for every
// interface exchange of the flow iterations: the sends posted without waiting, then every
// arriving message measured (its true length) against the count the receiver expects and
// received, then the waits for the sends.
#pragma once

#include <initializer_list>

// One message to a neighbour: `count` doubles from `values` with `tag`.
struct BlockSend {
    int peer;
    int tag;
    const double* values;
    int count;
};

// One message from a neighbour: exactly `expected` doubles into `values`.
struct BlockReceive {
    int peer;
    int tag;
    double* values;
    int expected;
};

// Carries out one exchange on the world communicator. Messages whose peer is no rank of the run
// are left out, so callers may name rank - 1 and rank + 1 at the chain ends; with one process
// nothing is called. A message whose length differs from `expected` ends the job with a log line
// naming the tag, the neighbour, the length the neighbour sent and `expected`; that message and
// every later one of the exchange are received into scratch, so nothing is written past
// `expected` values and no message is left waiting.
void ExchangeWithNeighbours(std::initializer_list<BlockSend> sends, std::initializer_list<BlockReceive> receives);

// Scratch row `row` (0..3) of at least `length` doubles for values gathered before a send.
double* BlockSendRow(int row, int length);

// The interface exchange of one equation: scratch rows 0 and 1 (values and coefficients towards
// the downstream block) and 2 and 3 (towards the upstream block), filled by the caller, go to
// the neighbours with `tag` (the coefficients with tag 7, only when `coefficients`); their rows
// arrive in UpstreamInterfaceValues[tag], DownstreamInterfaceValues[tag] and the two coefficient
// rows.
void ExchangeInterfaceRows(int tag, bool coefficients);

// Test-only: sends are synchronous (MPI_Issend), so a send that no receive of the neighbour's
// exchange matches would hang instead of passing.
extern bool SynchronousBlockSends;
