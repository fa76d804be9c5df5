// The result dispatcher WriteResults: which outputs F 329, F 48 and F 212 select, and the order in
// which they are written.
#include "output/result_dispatcher.h"

#include <cstdio>
#include <initializer_list>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "output/bed_result_file.h"
#include "output/paraview_plan.h"
#include "output/paraview_unstructured.h"
#include "output/profiles.h"
#include "output/result_file.h"
#include "output/small_result_files.h"
#include "output/tecplot_brick.h"
#include "output/tecplot_plan.h"

GraphicsWriters Graphics = BuiltInGraphicsWriters();

GraphicsWriters BuiltInGraphicsWriters()
{
    GraphicsWriters g{};
    g.tecplotPlan = WriteTecplot2D;
    g.tecplotBrick = WriteTecplotFE;
    g.paraViewUnstructured = WriteParaViewUnstructured;
    g.paraViewPlan = WriteParaView2D;
    return g;
}

namespace {

// An output chosen by F 329 position `position` holding exactly 1, or by one of the F 48 codes.
struct Choice {
    bool chosen;
    bool bySwitch;                       // chosen by F 329 (value: the position) or by F 48 (the code)
    int value;
};

Choice ChosenBy(int position, std::initializer_list<int> codes)
{
    if (OutputSwitches[position] == 1) return {true, true, position};
    for (const int code : codes)
        if (OutputCode == code) return {true, false, code};
    return {false, false, 0};
}

Choice TecplotPlanView() { return ChosenBy(2, {7, 8, 87, 88}); }
Choice TecplotPlanViewPerBlock() { return ChosenBy(3, {18}); }
Choice TecplotBricks() { return ChosenBy(4, {8, 9, 88, 89}); }
Choice ParaViewUnstructuredFile() { return ChosenBy(5, {10, 90}); }
Choice ParaViewPlanView() { return ChosenBy(6, {11, 91}); }
Choice ParaViewPlanViewPerBlock() { return ChosenBy(7, {19}); }

// A chosen writer that this build does not hold ends the run before anything is written.
void RefuseIfMissing(const Choice& c, bool present, const char* writer)
{
    if (!c.chosen || present) return;
    char what[160];
    if (c.bySwitch)
        std::snprintf(what, sizeof what, "the %s (selected by F 329 position %d = 1)", writer, c.value);
    else
        std::snprintf(what, sizeof what, "the %s (selected by F 48 = %d)", writer, c.value);
    NotAvailableInThisBuild(what);
}

void RefuseMissingWriters()
{
    RefuseIfMissing(TecplotPlanView(), Graphics.tecplotPlan, "Tecplot plan-view writer");
    RefuseIfMissing(TecplotPlanViewPerBlock(), Graphics.tecplotPlan, "Tecplot plan-view writer");
    RefuseIfMissing(TecplotBricks(), Graphics.tecplotBrick, "Tecplot brick writer");
    RefuseIfMissing(ParaViewUnstructuredFile(), Graphics.paraViewUnstructured, "ParaView unstructured writer");
    RefuseIfMissing(ParaViewPlanView(), Graphics.paraViewPlan, "ParaView plan-view writer");
    RefuseIfMissing(ParaViewPlanViewPerBlock(), Graphics.paraViewPlan, "ParaView plan-view writer");
}

bool BedArraysAllocated() { return Bcellt && Broughness && Bedform && BSedDistrib; }

// habitat and the two checks of boogie.spe; false when one could not be written, which ends the
// call there.
bool WriteAreaFiles()
{
    if ((OutputCode == 5 || OutputSwitches[12] != 0) && !WriteHabitat()) return false;
    if ((SpecialOutputCode == 8 || OutputSwitches[13] != 0) && !WriteSlopingAreaFraction()) return false;
    if ((SpecialOutputCode == 9 || OutputSwitches[14] != 0) && !WriteDischargeCheck()) return false;
    return true;
}

}  // namespace

void WriteResults()
{
    RefuseMissingWriters();
    WritingOutput = 1;
    if (OutputSwitches[0] == 1) WriteResultFile();
    if (TecplotPlanView().chosen) Graphics.tecplotPlan(1, 0);
    if (TecplotPlanViewPerBlock().chosen)
        for (int b = 1; b <= NoBlocks; ++b) Graphics.tecplotPlan(1, b);
    if (TecplotBricks().chosen) Graphics.tecplotBrick();
    if (ParaViewUnstructuredFile().chosen) Graphics.paraViewUnstructured();
    if (ParaViewPlanView().chosen) Graphics.paraViewPlan(1, 0);
    if (ParaViewPlanViewPerBlock().chosen)
        for (int b = 1; b <= NoBlocks; ++b) Graphics.paraViewPlan(1, b);
    if (ChosenBy(8, {13}).chosen) WritePointDump();
    if (ChosenBy(9, {22}).chosen) WriteBedData();
    WriteInterpolatedResults(1);
    if (ChosenBy(11, {17}).chosen) WriteWallOutline();
    if (OutputSwitches[1] > 0 && NoBedCells > 0 && BedArraysAllocated()) WriteBedresFile();

    const bool finished = WriteAreaFiles();
    WritingOutput = 0;
    if (finished) SetStatusLine("have written result file  ");
}
