// The result dispatcher: the one entry through which every task and driver writes results.
#pragma once

// The graphics writers that the dispatcher calls; null marks a writer that this build does not
// hold, and a setting that selects it is refused when WriteResults meets it. Tests replace
// entries with doubles.
struct GraphicsWriters {
    void (*tecplotPlan)(int series, int block);       // WriteTecplot2D: plan view, block 0 the whole grid
    void (*tecplotBrick)();                           // WriteTecplotFE: bricks of the whole grid
    void (*paraViewUnstructured)();                   // WriteParaViewUnstructured
    void (*paraViewPlan)(int series, int block);      // WriteParaView2D: plan view, block 0 the whole grid
};

extern GraphicsWriters Graphics;
// The writers of this build.
GraphicsWriters BuiltInGraphicsWriters();

// Writes the outputs that F 329 (OutputSwitches), F 48 (OutputCode) and F 212 select, in this
// order: flow results, Tecplot plan views (whole grid, then each block), Tecplot bricks, the
// unstructured ParaView file, ParaView plan views (whole grid, then each block), KetroPkt.dat,
// beddata.sim, the interpolated profiles, pelkor, bedres, habitat, and the sloping-area fraction
// and discharge check in boogie.spe. Callers put their title into OutputTitle first. Ends with
// the status line "have written result file  "; stops early, with a warning, when habitat or
// boogie.spe cannot be written.
void WriteResults();
