// Control data sets B, H, I, K, L, M, N, P, S, T and W.
#include "common/settings.h"
#include "frame/control_datasets.h"

// T: the rest of the line into positions 1 to 69; the last position stored becomes a blank.
static void ReadTitle(DataSetContext& ctx)
{
    const int last = ReadCharacterString(ctx.file, Title, 1, 69);
    if (last >= 1) Title[last] = ' ';
}

void ReadBDataSet(FILE*) {}

static const DataSetRow Rows[] = {
    {.letter = 'T', .number = AnyNumber, .read = ReadTitle},
};

const DataSetTable DataSetsLetters = {Rows, sizeof Rows / sizeof Rows[0]};
