// The one exchange routine of the interface messages between neighbouring blocks.
#include "physics/block_exchange.h"

#include <mpi.h>

#include <algorithm>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "frame/log.h"

bool SynchronousBlockSends = false;

namespace {

constexpr int MaxMessages = 4;           // two neighbours, at most two messages each way
constexpr int SendRows = 4;

std::vector<double> SendScratch[SendRows];
std::vector<double> Discarded;            // messages of an exchange that failed its count check

bool IsPeer(int peer) { return peer >= 0 && peer < ProcessCount && peer != ProcessRank; }

}  // namespace

void ExchangeInterfaceRows(int tag, bool coefficients)
{
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount, noPeer = -1;
    const double* toDown = BlockSendRow(0, nDown);
    const double* toDownCoef = BlockSendRow(1, nDown);
    const double* toUp = BlockSendRow(2, nUp);
    const double* toUpCoef = BlockSendRow(3, nUp);
    const int coefDown = coefficients ? ProcessRank + 1 : noPeer, coefUp = coefficients ? ProcessRank - 1 : noPeer;
    ExchangeWithNeighbours({{ProcessRank + 1, tag, toDown, nDown},
                            {coefDown, 7, toDownCoef, nDown},
                            {ProcessRank - 1, tag, toUp, nUp},
                            {coefUp, 7, toUpCoef, nUp}},
                           {{ProcessRank - 1, tag, UpstreamInterfaceValues[tag], nUp},
                            {coefUp, 7, UpstreamInterfaceCoef, nUp},
                            {ProcessRank + 1, tag, DownstreamInterfaceValues[tag], nDown},
                            {coefDown, 7, DownstreamInterfaceCoef, nDown}});
}

double* BlockSendRow(int row, int length)
{
    std::vector<double>& v = SendScratch[std::clamp(row, 0, SendRows - 1)];
    if (int(v.size()) < length) v.resize(std::size_t(length));
    return v.data();
}

void ExchangeWithNeighbours(std::initializer_list<BlockSend> sends, std::initializer_list<BlockReceive> receives)
{
    if (ProcessCount <= 1) return;
    if (sends.size() > std::size_t(MaxMessages) || receives.size() > std::size_t(MaxMessages))
        FatalExit(1, nullptr, "Error: an interface exchange of %zu sends and %zu receives, at most %d each\n",
                  sends.size(), receives.size(), MaxMessages);

    // The sends go out without waiting, so every process reaches its receives whether or not the
    // library buffers them; each arriving message is measured before it is received.
    MPI_Request requests[MaxMessages];
    int n = 0;
    for (const BlockSend& s : sends) {
        if (!IsPeer(s.peer)) continue;
        double* values = const_cast<double*>(s.values);   // the MPI-2 signatures of some libraries
        if (SynchronousBlockSends) MPI_Issend(values, s.count, MPI_DOUBLE, s.peer, s.tag, MPI_COMM_WORLD, &requests[n]);
        else MPI_Isend(values, s.count, MPI_DOUBLE, s.peer, s.tag, MPI_COMM_WORLD, &requests[n]);
        ++n;
    }
    // A message of the wrong length is still received (into scratch), and so is every later one,
    // so that no message of this exchange is left waiting when the job is ended.
    const BlockReceive* wrong = nullptr;
    int wrongCount = 0;
    for (const BlockReceive& r : receives) {
        if (!IsPeer(r.peer)) continue;
        MPI_Status status;
        MPI_Probe(r.peer, r.tag, MPI_COMM_WORLD, &status);
        int count = 0;
        MPI_Get_count(&status, MPI_DOUBLE, &count);
        if (count != r.expected && !wrong) wrong = &r, wrongCount = count;
        if (wrong && int(Discarded.size()) < count) Discarded.resize(std::size_t(count));
        MPI_Recv(wrong ? Discarded.data() : r.values, count, MPI_DOUBLE, r.peer, r.tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
    MPI_Waitall(n, requests, MPI_STATUSES_IGNORE);
    if (wrong)
        FatalExit(1, nullptr, "Error: message with tag %d from process %d holds %d values, expected %d\n", wrong->tag,
                  wrong->peer, wrongCount, wrong->expected);
}
