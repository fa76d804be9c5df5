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

std::vector<double> ReceiveRows[MaxMessages];   // one value more than expected: a longer message shows
std::vector<double> SendScratch[SendRows];

bool IsPeer(int peer) { return peer >= 0 && peer < ProcessCount && peer != ProcessRank; }

[[noreturn]] void ReportCount(const BlockReceive& r, const char* relation, int received)
{
    FatalExit(1, nullptr, "Error: message with tag %d from process %d holds %s%d values, expected %d\n", r.tag,
              r.peer, relation, received, r.expected);
}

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
    if (receives.size() > std::size_t(MaxMessages))
        FatalExit(1, nullptr, "Error: an interface exchange of %zu receives, at most %d\n", receives.size(), MaxMessages);

    // A message longer than its buffer is reported here, not by the library's own abort.
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    MPI_Request requests[MaxMessages];
    int n = 0;
    for (const BlockReceive& r : receives) {
        requests[n] = MPI_REQUEST_NULL;
        if (IsPeer(r.peer)) {
            std::vector<double>& buffer = ReceiveRows[n];
            if (int(buffer.size()) < r.expected + 1) buffer.resize(std::size_t(r.expected) + 1);
            MPI_Irecv(buffer.data(), r.expected + 1, MPI_DOUBLE, r.peer, r.tag, MPI_COMM_WORLD, &requests[n]);
        }
        ++n;
    }
    for (const BlockSend& s : sends) {
        if (!IsPeer(s.peer)) continue;
        double* values = const_cast<double*>(s.values);   // the MPI-2 signatures of some libraries
        if (SynchronousBlockSends) MPI_Ssend(values, s.count, MPI_DOUBLE, s.peer, s.tag, MPI_COMM_WORLD);
        else MPI_Send(values, s.count, MPI_DOUBLE, s.peer, s.tag, MPI_COMM_WORLD);
    }
    n = 0;
    for (const BlockReceive& r : receives) {
        MPI_Request& request = requests[n];
        const std::vector<double>& buffer = ReceiveRows[n++];
        if (request == MPI_REQUEST_NULL) continue;
        MPI_Status status;
        const int rc = MPI_Wait(&request, &status);
        int received = 0;
        MPI_Get_count(&status, MPI_DOUBLE, &received);
        if (rc != MPI_SUCCESS) {
            int kind = 0;
            MPI_Error_class(rc, &kind);
            if (kind == MPI_ERR_TRUNCATE) ReportCount(r, "more than ", r.expected + 1);
            FatalExit(1, nullptr, "Error: message with tag %d from process %d could not be received (MPI error %d)\n",
                      r.tag, r.peer, kind);
        }
        if (received != r.expected) ReportCount(r, "", received);
        std::copy_n(buffer.data(), r.expected, r.values);
    }
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_ARE_FATAL);
}
