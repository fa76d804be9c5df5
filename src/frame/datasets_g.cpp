// Control data sets G: grid sizes, levels, blocks, initial values and output variables.
#include "common/settings.h"
#include "frame/control_datasets.h"

static const DataSetRow Rows[] = {
    {.letter = 'G', .number = 1, .format = "%d%d%d%d",
     .values = {Int(&NoGridLinesI, Above(3)), Int(&NoGridLinesJ, Above(3)), Int(&NoLevels, Above(1)),
                Int(&NoSizes, Closed(0, 50))},
     .message = "Input error for G 1 in control"},
};

const DataSetTable DataSetsG = {Rows, sizeof Rows / sizeof Rows[0]};
