// Storage of the block records.
#include "common/grid_records.h"

BlockRecord BlockRecords[MaxBlockRecords];
