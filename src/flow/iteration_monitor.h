// The iteration monitor: after every inner iteration it reduces the six flow residuals to one,
// writes the residual lines of the log and of vesmik, and decides whether the flow run goes on,
// is flushed back to the saved fields, or stops as converged, diverged, with a continuity error
// or for a debug dump. A diverged or continuity stop is recorded (RecordFailedFlow): the later
// tasks run, and the run then ends with a non-zero status.
#pragma once

extern double ResMax;                    // largest of MaxResidual[1..6], over all processes
extern double ResMax_old;                // ResMax of the previous call
extern int FlushCount;                   // F 219 flushes of the running flow call

// Called once per inner iteration `InnerIter` (from 1), on every process; 1 stops the flow run.
int ReportIterationResiduals(int InnerIter);

// The residual lines of the outer iteration `Iter` that ends after inner iteration `inner` (the
// log line "Iter: ...", vesmik, the monitor line).
void ReportResiduals(int inner);
