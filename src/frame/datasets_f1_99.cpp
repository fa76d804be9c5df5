// Control data sets F 1 to F 99: values, settings and checks.
#include <cstring>

#include "common/settings.h"
#include "frame/control_datasets.h"
#include "frame/log.h"

// F 2: the characters after the number up to the line end, at most 20; position 0 is normally
// the separating blank.
static void ReadTaskLetters(DataSetContext& ctx)
{
    std::memset(RunChoice, ' ', sizeof RunChoice);
    ReadCharacterString(ctx.file, RunChoice, 0, RunChoiceLength - 1);
}

// F 7: option letters in positions 1 to 8; each stored letter sets its flag, F and S are refused.
static void ReadOptionLetters(DataSetContext& ctx)
{
    std::memset(RunOptions + 1, ' ', 8);
    const int last = ReadCharacterString(ctx.file, RunOptions, 1, 8);
    bool refused = false;
    for (int p = 1; p <= last; ++p) {
        switch (RunOptions[p]) {
        case 'N': RunOptionN = 1; break;
        case 'B': ConcRijnVariant = 1; break;
        case 'V': RunOptionV = 1; break;
        case 'I': RunOptionI = 1; break;
        case 'A': RunOptionA = 0; break;
        case 'Z': RunOptionZ = 1; break;
        case 'X': RunOptionX = 1; break;
        case 'C': RunOptionC = 0; break;
        case 'P': ExtraFrictionMode = 1; break;
        case 'G': ExtraFrictionMode = 2; break;
        case 'E': FlowDirectionRepair = 1; break;
        case 'F': case 'S': refused = true; break;
        default: break;
        }
    }
    if (refused) FatalExit(-1, nullptr, "Error for F 7 data set in control file\n");
}

// F 65: the nest-link and connecting-surface capacities are at least 2.
static void RaiseLinkCapacities(DataSetContext&)
{
    if (MaxNestLinks < 2) MaxNestLinks = 2;
    if (MaxConnectingSurfaces < 2) MaxConnectingSurfaces = 2;
}

static const DataSetRow Rows[] = {
    {.letter = 'F', .number = 2, .read = ReadTaskLetters},
    {.letter = 'F', .number = 7, .read = ReadOptionLetters},
    {.letter = 'F', .number = 20, .format = "%d", .values = {Int(&RunChoicePasses, Above(0))}},
    {.letter = 'F', .number = 65, .format = "%d %d %d %d %d",
     .values = {Int(&MaxCeller, AtLeast(1)), Int(&MaxFlater, AtLeast(6)), Int(&MaxPoints, AtLeast(6)),
                Int(&MaxNestLinks), Int(&MaxConnectingSurfaces)},
     .message = "Error for F 65 in control: too low numbers", .after = RaiseLinkCapacities},
};

const DataSetTable DataSetsF1to99 = {Rows, sizeof Rows / sizeof Rows[0]};
