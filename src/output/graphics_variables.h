// The G 24 graphics variables: the quantity that each letter stands for, per cell or per structured
// node, and the names under which the four graphics writers put it into their files.
#pragma once

#include <set>
#include <string>

#include "common/settings_g.h"

// Angles of the graphics output are in degrees with this factor (180 / 3.1415, not 180 / pi).
constexpr double GraphicsDegreesPerRadian = 57.29746936176985;

// Node letters s, t, v, y, z: evaluated at a structured node, not in a cell.
bool IsNodeLetter(char letter);
// Node quantity of a node letter at node (i, j); 0 for any other letter.
double NodeQuantity(char letter, int i, int j);

// Cell quantity of `letter` in cell c (c >= 1); `component` is the water-quality component of
// letter q. Letters without a quantity, node letters, and letters whose arrays this run does not
// hold give 0.
double CellQuantity(char letter, int c, int component);

// Quantity of a bed letter (L, N, O, a, b, f, l, r) at bed cell bc, also on a dry column (whose
// bottom cell is 0): letter r falls back to the roughness of the column's bottom cell, 0 when dry.
// Other letters, and bed cells outside 1..NoBedCells, give 0.
double BedCellQuantity(char letter, int bc);

// The array (or setting) of a letter's quantity that this run does not hold, or nullptr when the
// quantity can be evaluated; the writers write 0 for such a letter and warn once.
const char* MissingQuantityArray(char letter, int component);

// Letter a: the diameter below which the fraction GraphicsDepthFraction of bed layer 1 of bed
// cell bc is finer, interpolated between the size diameters.
double BedLayerDiameter(int bc);

// The four writers whose name columns the list gives.
enum class GraphicsColumn { ParaViewUnstructured, TecplotBrick, ParaViewPlan, TecplotPlan };

// The name of a letter as the table holds it for a writer: a printf template whose %c fields are
// double quotes and whose %d / %2d fields the writer fills (see the two functions below).
const char* GraphicsNameFormat(char letter, GraphicsColumn column);

// The names as the ParaView unstructured and Tecplot brick writers fill them: names c, f and q
// carry the item's size, name a int(100 GraphicsDepthFraction) and max(level, 1) (ParaView); the
// single number of E H I K P R W d k p q w is the level, c carries level then size, f the size
// and a the percentage and max(level, 1) (Tecplot, with its leading comma and quotes).
std::string ParaViewUnstructuredName(const OutputVariable& item);
std::string TecplotBrickName(const OutputVariable& item);

// An attribute name that the legacy VTK readers accept: leading and trailing blanks dropped,
// an inner blank turned into '_'.
std::string VtkAttributeName(const std::string& name);

// The attribute names of one legacy VTK file. A name already used by an earlier block of the file
// gets '_' and the item's 1-based position in the G 24 list appended ("Error_7").
class VtkNameSet {
public:
    void Reserve(const std::string& name) { used_.insert(name); }
    std::string Add(const std::string& name, int position);

private:
    std::set<std::string> used_;
};

// The list of the divergence report: an empty list becomes y v m p s u w i z (level 0, size 0);
// with F 153 = 1, R and K (level 1) are appended while the list holds at most 294 items.
void FillDefaultOutputVariables();
