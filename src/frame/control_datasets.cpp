// The list of data-set tables that the control reader searches.
#include "frame/control_datasets.h"

std::span<const DataSetTable> AllDataSetTables()
{
    static const DataSetTable tables[] = {DataSetsF1to99, DataSetsG, DataSetsLetters};
    return tables;
}
