// The table of flow steps and the stand-ins of the two output steps that run without a setting.
#include "flow/flow_steps.h"

#include <cstdio>

#include "common/run_state.h"
#include "common/structured_store.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "geometry/metric.h"
#include "geometry/topology_check.h"

FlowSteps Steps = BuiltInFlowSteps();

FlowSteps BuiltInFlowSteps()
{
    FlowSteps s{};
    s.metric = metric;
    s.rebuildColumnIndex = RebuildColumnIndex;
    s.allocateStructuredArrays = AllocateStructuredArrays;
    s.checkGridTopology = CheckGridTopology;
    return s;
}

void FlowStepNotAvailable(const char* name)
{
    char what[160];
    std::snprintf(what, sizeof what, "the flow step %s", name);
    NotAvailableInThisBuild(what);
}

void CallWriteResults()
{
    if (Steps.writeResults) {
        Steps.writeResults();
        return;
    }
    AppendToLog("WriteResults is not available in this build: no results written (%s)\n", OutputTitle);
}

void CallReportDivergence()
{
    if (Steps.reportDivergence) {
        Steps.reportDivergence();
        return;
    }
    AppendToLog("ReportDivergence is not available in this build: no divergence report written\n");
}
