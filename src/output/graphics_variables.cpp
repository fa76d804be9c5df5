// The G 24 graphics variables: per-letter cell and node quantities, the column terms they use,
// and the name table of the ParaView and Tecplot writers.
#include "output/graphics_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"

namespace {

// A column walk never takes more steps than there are cells, whatever the topology holds.
bool IsCell(int c) { return c >= 1 && c <= NoCells; }

double HorizontalSpeed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

// Ccellb[c] is read before c itself is tested, so c must be a valid subscript on entry. A c that
// is already the bottom cell comes back unchanged.
int BottomOf(int c)
{
    for (int n = 0; IsCell(Ccellb[c]) && n < NoCells; ++n) c = Ccellb[c];
    return c;
}

int TopOf(int c)
{
    for (int n = 0; IsCell(Ccellt[c]) && n < NoCells; ++n) c = Ccellt[c];
    return c;
}

// The column of c from its bottom cell up: cell count n, depth h = sum of 2 Ckdist, summed
// horizontal speed S, and the depth-weighted speed sum of letter D.
struct ColumnSums {
    // The four sums overlap but serve different letters: A and F combine h with the unweighted
    // mean speed / n, while D divides weightedSpeed by halfHeights.
    int n = 0;
    double h = 0.0, speed = 0.0, halfHeights = 0.0, weightedSpeed = 0.0;
};

// Starts from the bottom whatever cell of the column is given, so all of them yield the same sums.
// Two cells with Ckdist 0.5 and 0.25 and speeds 1 and 2 give n = 2, h = 1.5, speed = 3,
// halfHeights = 0.75 and weightedSpeed = 1.0.
ColumnSums SumColumn(int c)
{
    ColumnSums s;
    for (int k = BottomOf(c); IsCell(k) && s.n < NoCells; k = Ccellt[k]) {
        ++s.n;
        s.h += 2.0 * Ckdist[k];
        s.speed += HorizontalSpeed(k);
        s.halfHeights += Ckdist[k];
        s.weightedSpeed += Ckdist[k] * HorizontalSpeed(k);
    }
    return s;
}

// c and the cells above it, in order.
template <class F>
void ForCellAndAbove(int c, F f)
{
    // Unlike SumColumn this does not go down first: the cells below c are left out, so the results
    // of J, h and i cover the whole column only when c is its bottom cell.
    for (int n = 0; IsCell(c) && n < NoCells; c = Ccellt[c], ++n) f(c);
}

double BedSlope(int c)
{
    // The bed surface belongs to the bottom cell, so the slope is the same for any cell of the
    // column; a surface number of 0 or less means there is none, and the slope is 0.
    const int s = Csurfb[BottomOf(c)];
    if (s <= 0) return 0.0;
    // The clamp keeps a normal component that rounding has pushed just past 1 from turning acos
    // into NaN. A component of 0.5 gives about 60 degrees.
    return std::acos(std::clamp(Fnormalz[s], -1.0, 1.0)) * GraphicsDegreesPerRadian;
}

// Angle between the bottom and the top velocity of the column.
double SecondaryCurrentAngle(int c)
{
    const int b = BottomOf(c), t = TopOf(c);
    const double ub = Cu[b], vb = Cv[b], ut = Cu[t], vt = Cv[t];
    // Cross product over the product of the two magnitudes, which is the sine of the turn from
    // bottom to top, positive when counter-clockwise. Bottom (1, 0) and top (1, 1) give 0.707,
    // about 45 degrees. The 1e-20 makes a column with a zero velocity return 0 instead of dividing
    // by zero.
    const double sine = (ub * vt - ut * vb) / std::sqrt((ub * ub + vb * vb) * (ut * ut + vt * vt) + 1e-20);
    return std::asin(std::clamp(sine, -1.0, 1.0)) * GraphicsDegreesPerRadian;
}

// Vertical gradient of component 0 below the surface from the top cells of the column; a cell
// that the column does not have reads entry 0.
double TemperatureGradient(int c)
{
    double v[8];
    // v[0] is the top cell and the index grows downwards. Once the column runs out, cell becomes 0
    // and stays 0, because IsCell(0) is false.
    for (int k = 0, cell = TopOf(c); k < 8; ++k) {
        v[k] = Ccomp[0][cell];
        cell = IsCell(cell) && IsCell(Ccellb[cell]) ? Ccellb[cell] : 0;
    }
    // The weights add up to zero, here and for 20 levels, so a column of uniform temperature gives
    // no gradient. They are tied to these two level counts; with another count the result is 0.
    if (NoLevels == 12) return -0.222 * v[0] - 0.639 * v[1] + 0.444 * v[2] + 0.417 * v[3];
    if (NoLevels == 20)
        return -0.1667 * v[1] - 0.5 * v[2] - 0.3333 * v[3] + 0.4167 * v[4] + 0.0833 * v[5] + 0.4167 * v[6] +
               0.0833 * v[7];
    return 0.0;
}

double TotalBedThickness(int bc)
{
    double sum = 0.0;
    for (int layer = 0; layer < NoBedLayers; ++layer) sum += BSedDistrib[layer][0][bc];
    return sum;
}

// Guards the subscript GraphicsSize of conc, Bconc and BSedDistrib; slot 0 counts as present.
bool GraphicsSizeExists() { return GraphicsSize >= 0 && GraphicsSize <= NoSizes; }
bool BedCellsExist() { return NoBedCells > 0 && Cbedcell; }

// For these letters CellQuantity looks up the bed cell through Cbedcell first, so a new letter
// that uses bc has to be added here as well.
bool IsBedLetter(char letter) { return std::strchr("LNOabfhlr", letter) != nullptr; }

}  // namespace

// strchr also matches the terminating zero of its string, so without the first test a zero letter
// would count as a node letter.
bool IsNodeLetter(char letter) { return letter != '\0' && std::strchr("stvyz", letter) != nullptr; }

double NodeQuantity(char letter, int i, int j)
{
    // Level 1 is the bed and level NoLevels the water surface, which makes y equal to v minus z: a
    // surface at 12.5 over a bed at 10.0 gives 2.5.
    switch (letter) {
    case 's': return NodePlanes[1][i][j];
    case 't': return ColumnLevels[i][j][1] - NodePlanes[3][i][j];
    case 'v': return ColumnLevels[i][j][NoLevels];
    case 'y': return ColumnLevels[i][j][NoLevels] - ColumnLevels[i][j][1];
    case 'z': return ColumnLevels[i][j][1];
    default: return 0.0;
    }
}

// CellQuantity and BedCellQuantity ask this before they touch an array, so a letter that reads an
// optional array needs its case here or its pointer is used unchecked. The text returned names
// what is absent. Letters without a quantity get nullptr too; their 0 comes from the default
// branches of the value functions.
const char* MissingQuantityArray(char letter, int component)
{
    // Letter r is exempt because it can fall back to the cell roughness; its own case below asks
    // only for the two arrays that it subscripts.
    if (IsBedLetter(letter) && letter != 'r' && !BedCellsExist()) return "the bed cells";
    switch (letter) {
    case 'E': return Ceps_res ? nullptr : "Ceps_res (F 153)";
    case 'H': return Cu_res && Cv_res ? nullptr : "Cu_res and Cv_res (F 153)";
    case 'K': return Ck_res ? nullptr : "Ck_res (F 153)";
    case 'R': return Cpres_res ? nullptr : "Cpres_res (F 153)";
    case 'W': return Cw_res ? nullptr : "Cw_res (F 153)";
    case 'G': return CfillRatio ? nullptr : "CfillRatio";
    case 'P': return Cveg ? nullptr : "Cveg";
    case 'T': return Cstress ? nullptr : "Cstress";
    case 'q':
        // The array is tested before the index, so an absent array is reported as such. Components
        // run from 0 to NoComponents - 1.
        if (!Ccomp) return "Ccomp";
        return component >= 0 && component < NoComponents ? nullptr : "the water-quality component";
    case 'x': return Ccomp && NoComponents >= 1 ? nullptr : "Ccomp";
    case 'L': case 'a': case 'l': return BSedDistrib && NoBedLayers >= 1 ? nullptr : "BSedDistrib";
    case 'f':
        if (!BSedDistrib || NoBedLayers < 1) return "BSedDistrib";
        return GraphicsSizeExists() ? nullptr : "the sediment size of P 3";
    case 'N': return BsolidFraction && NoBedLayers >= 1 ? nullptr : "BsolidFraction";
    case 'O':
        if (!Bconc) return "Bconc";
        return GraphicsSizeExists() ? nullptr : "the sediment size of P 3";
    case 'c':
        if (!conc) return "conc";
        return GraphicsSizeExists() ? nullptr : "the sediment size of P 3";
    case 'b': return Bedform ? nullptr : "Bedform";
    case 'h': return Broughness ? nullptr : "Broughness";
    case 'r': return Broughness && Cbedcell ? nullptr : "Broughness";
    default: return nullptr;
    }
}

double BedCellQuantity(char letter, int bc)
{
    // Stops bed cell 0 of a column without bed cells before any subscript is formed. The component
    // passed is a dummy, as no letter handled below uses one.
    if (bc < 1 || bc > NoBedCells || MissingQuantityArray(letter, 0)) return 0.0;
    switch (letter) {
    case 'L': return BSedDistrib[1][0][bc];
    case 'N': return BsolidFraction[1][bc];
    case 'O': return Bconc[GraphicsSize][bc];
    case 'a': return BedLayerDiameter(bc);
    case 'b': return Bedform[bc];
    case 'f': return BSedDistrib[1][GraphicsSize][bc];
    case 'l': return TotalBedThickness(bc);
    case 'r': {
        const double kb = Broughness[bc];
        // A roughness below 1e-15 counts as not set and leads to the cell roughness. NaN fails the
        // comparison, so it is tested separately; otherwise the fallback would hide it in the
        // output.
        if (kb >= 1e-15 || std::isnan(kb)) return kb;
        return Bcellt && IsCell(Bcellt[bc]) ? Croughness[Bcellt[bc]] : 0.0;
    }
    default: return 0.0;
    }
}

double CellQuantity(char letter, int c, int component)
{
    // The cases below rely on this line: c is a real cell, the arrays that MissingQuantityArray
    // knows are present, and for q the component is in range.
    if (!IsCell(c) || MissingQuantityArray(letter, component)) return 0.0;
    // Cbedcell can be subscripted here because the test above has already returned for a bed
    // letter when it is null. Other letters get 0 and do not use bc.
    const int bc = IsBedLetter(letter) ? Cbedcell[c] : 0;
    switch (letter) {
    case 'A': {
        const ColumnSums s = SumColumn(c);
        // With the two-cell column of SumColumn (h = 1.5, speed = 3, n = 2) this gives 1.5 *
        // 1500000 = 2250000.
        return s.h * (s.speed * 1000000.0 / (s.n + 1e-20));
    }
    case 'B': return BedSlope(c);
    case 'C': return SecondaryCurrentAngle(c);
    case 'D': {
        const ColumnSums s = SumColumn(c);
        // Weighted by half height, so thick cells count for more: the same column gives 1.0 / 0.75
        // = 1.33, where the plain mean is 1.5.
        return s.weightedSpeed / (s.halfHeights + 1e-20);
    }
    case 'E': return Ceps_res[c];
    case 'F': {
        const ColumnSums s = SumColumn(c);
        // s.n is at least 1, since c is a cell and the walk therefore meets one. The same column
        // gives 1.5 / sqrt(9.81 * 1.5) = 0.39.
        return (s.speed / s.n) / std::sqrt(9.81 * s.h + 1e-20);
    }
    case 'G': return CfillRatio[c];
    case 'H': return std::sqrt(Cu_res[c] * Cu_res[c] + Cv_res[c] * Cv_res[c]);
    case 'I': return CnutVertical[c];
    case 'J': {
        double k = 0.0;
        ForCellAndAbove(c, [&k](int cell) { k = std::max(k, Ck[cell]); });
        return k;
    }
    case 'K': return Ck_res[c];
    // The bed letters that go through BedCellQuantity inherit its range check, so a cell without a
    // bed cell yields 0.
    case 'L': return BedCellQuantity('L', bc);
    case 'N': return BedCellQuantity('N', bc);
    case 'O': return BedCellQuantity('O', bc);
    case 'P': return Cveg[c];
    case 'R': return Cpres_res[c];
    case 'T': return Cstress[0][c];
    case 'V': case 'u': return HorizontalSpeed(c);
    case 'W': return Cw_res[c];
    case 'a': return BedCellQuantity('a', bc);
    case 'b': return BedCellQuantity('b', bc);
    case 'c': return conc[GraphicsSize][c];
    case 'd': return Cnut[c];
    case 'e': return Ceps[c];
    case 'f': return BedCellQuantity('f', bc);
    case 'h': {
        // Depth from the floor of c to the top of the column. Cells with Ckdist 0.5 and 0.25 and a
        // roughness of 0.05 give 0.05 / 1.5 = 0.033.
        double depth = 0.0;
        ForCellAndAbove(c, [&depth](int cell) { depth += 2.0 * Ckdist[cell]; });
        return Broughness[bc] / (depth + 1e-20);
    }
    case 'i': {
        int n = 0;
        ForCellAndAbove(c, [&n](int) { ++n; });
        return n;
    }
    case 'k': return Ck[c];
    case 'l': return BedCellQuantity('l', bc);
    case 'm': return 300.0 * Ck[c];
    case 'p': return Pres[c];
    case 'q': return Ccomp[component][c];
    case 'r': {
        const double kb = Broughness[Cbedcell[c]];
        // Same threshold and NaN rule as in BedCellQuantity, but the fallback is the roughness of
        // c itself, not that of the column's bottom cell.
        return kb >= 1e-15 || std::isnan(kb) ? kb : Croughness[c];
    }
    case 'w': return Cw[c];
    case 'x': return TemperatureGradient(c);
    default: return 0.0;                 // S and the letters without a quantity
    }
}

double BedLayerDiameter(int bc)
{
    // Without sizes slot 0 is returned, and with a single size there is nothing to interpolate.
    const int n = std::min(NoSizes, MaxSizeSlots - 2);
    if (n <= 0) return GrainSize[0];
    if (n == 1) return GrainSize[1];
    const double p = GraphicsDepthFraction;
    auto f = [bc](int s) { return BSedDistrib[1][s][bc]; };
    // cum(s): the fraction finer than the middle of size s (size n is the finest)
    double finer = 0.0;                  // f(s + 1) + ... + f(n)
    // Goes from the finest size to coarser ones until the finer fraction passes p. With f = 0.2,
    // 0.5, 0.3 for sizes 1 to 3 and p = 0.5, size 3 gives cum 0.15 and size 2 gives 0.3 + 0.25 =
    // 0.55, which stops the loop.
    for (int s = n; s >= 1; --s) {
        const double cum = finer + 0.5 * f(s);
        if (cum > p) {
            // p lies below the middle of the finest size, so there is no finer neighbour to
            // interpolate with. The return also keeps f(s + 1) below from reading past size n.
            if (s == n) return GrainSize[n];
            // The middles of sizes s and s + 1 are (f(s) + f(s + 1)) / 2 apart, hence the factor
            // 2. In the example t = 0.1 / 0.8 = 0.125, so the result is 0.875 of size 2 plus 0.125
            // of size 3.
            const double t = std::clamp(2.0 * (cum - p) / (f(s) + f(s + 1) + 1e-20), 0.0, 1.0);
            return (1.0 - t) * GrainSize[s] + t * GrainSize[s + 1];
        }
        finer += f(s);
    }
    // p is at or beyond the middle of the coarsest size, whose diameter is then the limit.
    return GrainSize[1];
}

// ---- names ---------------------------------------------------------------------------------

namespace {

// One row serves all characters of `letters`, as "Vu" does for V and u. The order of the %d fields
// in a template is a contract with the function that fills it, which passes plain numbers by
// position.
struct NameRow {
    const char* letters;
    const char* paraViewUnstructured;
    const char* tecplotBrick;
    const char* paraViewPlan;
    const char* tecplotPlan;
};

constexpr NameRow NameTable[] = {
    {"A", "Reynolds_number", ",%cReynolds number%c", "Reynolds_number", ",%cReynolds number%c"},
    {"B", "Bed_slope", ",%cBed slope %c", "Error", ",%cBed slope %c"},
    {"C", "Secondary_current_angle", ",%cSecondary current angle %c", "Error", ",%cSecondary current angle %c"},
    {"D", "Depth-averaged_velocity", ",%cDepth-averaged velocity%c", "Depth-averaged_velocity",
     ",%cDepth-averaged velocity%c"},
    {"E", "Residual_epsilon", ",%cResidual epsilon %d %c", "Residual_epsilon_%d", ",%cResidual epsilon %d %c"},
    {"F", "Froude_number", ",%cFroude number%c", "Froude_number", ",%cFroude number%c"},
    {"G", "Error", ",%cError%c", "Error", ",%cError%c"},
    {"H", "Residual_horizontal velocity", ",%cResidual horizontal velocity %d %c", "Residual_horizontal_velocity_%d",
     ",%cResidual horizontal velocity %d %c"},
    {"I", "Error", ",%cEddy-viscosity-vert %d %c", "Error", ",%cEddy-viscosity-vert%d %c"},
    {"J", "Error", ",%cError%c", "Max_kinetic_energy", ",%cError%c"},
    {"K", "Residual_k", ",%cResidual k %d %c", "Residual_k_%d", ",%cResidual k %d %c"},
    {"L", "Top_sediment_layer_thickness", ",%cTop sediment layer thickness%c", "Sediment_layer_thickness_level_%d",
     ",%cSediment layer %d thickness%c"},
    {"M", "Error", ",%cError%c", "Slide movement (meters)", ",%cError%c"},
    {"N", "Error", ",%cError%c", "Bed_sediment_fraction_layer_%d", ",%cBed solid fraction layer %d %c"},
    {"O", "Potential bed concentration", ",%cPotential bed concentration %c", "Potential_sediment_concentration_%d",
     ",%cPotential bed concentration %c"},
    {"P", "Porosity", ",%cPorosity %d %c", "Porosity_%d", ",%cPorosity %d %c"},
    {"R", "Residual_pressure", ",%cResidual pressure %d %c", "Residual_pressure_%d", ",%cResidual pressure %d %c"},
    {"ST", "Error", ",%cError%c", "Error", ",%cError%c"},
    {"Vu", "Horiz_velocity", ",%cHoriz. velocity%c", "Horiz_velocity", ",%cHoriz. velocity%c"},
    {"W", "Residual_vertical velocity", ",%cResidual vertical velocity %d %c", "Residual_vertical_velocity_%d",
     ",%cResidual vertical velocity %d %c"},
    {"a", "D%2d_level%d", ",%cD%2d layer %d%c", "D%2d_level_%d", ",%cD%2d level %d%c"},
    {"b", "Bed_form_height", ",%cBed form height%c", "Bed_form_height", ",%cBed form height%c"},
    {"c", "Sediment_conc_size_%d", ",%cSediment conc. lev %d size %d%c", "Sediment_conc_lev_%d_size_%d",
     ",%cSediment conc. lev %d size %d%c"},
    {"d", "Eddy-viscosity", ",%cEddy-viscosity-horiz %d %c", "Eddy-viscosity_%d", ",%cEddy-viscosity-horiz %d %c"},
    {"e", "Epsilon", ",%cEpsilon%c", "Epsilon", ",%cEpsilon%c"},
    {"f", "Bed_sediment_fraction_size_%d", ",%cBed sediment fraction, size %d%c", "Bed_sediment_fraction_size_%d",
     ",%cBed sediment fraction, size %d, level %d%c"},
    {"g", "Error", ",%cWater_level%c", "Error", ",%cError%c"},
    {"h", "Roughness/Depth", ",%cRoughness/Depth%c", "Roughness/Depth", ",%cRoughness/Depth%c"},
    {"i", "No_cells_vertical_direction", ",%cNo_cells vertical direction%c", "No_cells_vertical_direction",
     ",%cNo. cells vertical direction%c"},
    {"k", "Turbulent_k", ",%cTurbulent k %d %c", "Turbulent_k_%d", ",%cTurbulent k %d %c"},
    {"l", "Bed_sediment_thickness", ",%cBed sediment thickness%c", "Bed_sediment_thickness",
     ",%cBed sediment thickness%c"},
    {"m", "Bed_shear", ",%cBed_shear%c", "Bed_shear", ",%cBed shear%c"},
    {"p", "Pressure", ",%cPressure_%d %c", "Pressure_%d", ",%cPressure %d %c"},
    {"q", "Water_Quality_%d ", ",%cWater Quality %d %c", "Water_Quality_%d ", ",%cWater Quality %d %c"},
    {"r", "Roughness", ",%cRoughness%c", "Roughness", ",%cRoughness%c"},
    {"s", "Bed_movement", ",%cBed movement%c", "Bed_movement", ",%cBed movement%c"},
    {"t", "Sediment_thickness", ",%cSediment thickness%c", "Sediment_thickness", ",%cSediment thickness%c"},
    {"v", "Water_level", ",%cWater level%c", "Water_level", ",%cWater level%c"},
    {"w", "Uz", ",%cUz %d %c", "Uz_%d", ",%cUz %d %c"},
    {"x", "Temperature_gradient", ",%cTemperature gradient%c", "Temperature_gradient", ",%cTemperature gradient%c"},
    {"y", "Depth", ",%cDepth%c", "Depth", ",%cDepth%c"},
    {"z", "Bed_level", ",%cBed level%c", "Bed_level", ",%cBed level%c"},
};

constexpr NameRow OtherLetters = {"", "Error", ",%cError%c", "Error", ",%cError%c"};

const NameRow& RowOf(char letter)
{
    // A zero letter would match the terminator of the first row's `letters` and come out as the
    // name of A.
    if (letter != '\0')
        for (const NameRow& row : NameTable)
            if (std::strchr(row.letters, letter)) return row;
    return OtherLetters;
}

// Fills a name template: %c becomes a double quote, %d and %2d take the numbers in order.
std::string FillName(const char* format, const int* numbers, int count)
{
    std::string name;
    int next = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            name += *p;
            continue;
        }
        int width = 0;
        // One digit of width is understood, which pads with blanks: "D%2d_level%d" with 5 and 1
        // becomes "D 5_level1".
        if (p[1] >= '1' && p[1] <= '9') width = *++p - '0';
        const char kind = *++p;
        if (kind == 'c') {
            name += '"';
        } else if (kind == 'd') {
            char digits[24];
            // A template with more number fields than `count` gets 0 for the surplus instead of
            // reading past the array.
            std::snprintf(digits, sizeof digits, "%*d", width, next < count ? numbers[next] : 0);
            ++next;
            name += digits;
        } else if (kind == '\0') {
            // The template ended in a lone '%'; p stands on the terminator, and the loop's
            // increment would step beyond it.
            break;
        }
    }
    return name;
}

// Truncates rather than rounds: a fraction of 0.999 gives 99.
int DepthPercentage() { return int(100.0 * GraphicsDepthFraction); }

}  // namespace

// The pointer leads into the constant table: it stays valid for the whole run and is not to be
// freed.
const char* GraphicsNameFormat(char letter, GraphicsColumn column)
{
    const NameRow& row = RowOf(letter);
    switch (column) {
    case GraphicsColumn::ParaViewUnstructured: return row.paraViewUnstructured;
    case GraphicsColumn::TecplotBrick: return row.tecplotBrick;
    case GraphicsColumn::ParaViewPlan: return row.paraViewPlan;
    case GraphicsColumn::TecplotPlan: return row.tecplotPlan;
    }
    return row.paraViewUnstructured;
}

std::string ParaViewUnstructuredName(const OutputVariable& item)
{
    // Templates with one %d take only the first number, the size: c with level 2 and size 3
    // becomes "Sediment_conc_size_3". Letter a with fraction 0.5 and level 0 becomes "D50_level1".
    const int numbers[2] = {item.letter == 'a' ? DepthPercentage() : item.size, std::max(item.level, 1)};
    return FillName(RowOf(item.letter).paraViewUnstructured, numbers, 2);
}

std::string TecplotBrickName(const OutputVariable& item)
{
    // Level comes first here, the reverse of the ParaView order: c with level 2 and size 3 reads
    // "lev 2 size 3". Letter f has a single field meant for the size, so its first number is
    // replaced.
    int numbers[2] = {item.level, item.size};
    if (item.letter == 'a') numbers[0] = DepthPercentage(), numbers[1] = std::max(item.level, 1);
    if (item.letter == 'f') numbers[0] = item.size;
    return FillName(RowOf(item.letter).tecplotBrick, numbers, 2);
}

std::string VtkAttributeName(const std::string& name)
{
    const auto first = name.find_first_not_of(' ');
    // An empty or all-blank name would leave no attribute name at all, so it gets the table's word
    // for letters without one.
    if (first == std::string::npos) return "Error";
    std::string s = name.substr(first, name.find_last_not_of(' ') - first + 1);
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

std::string VtkNameSet::Add(const std::string& name, int position)
{
    // The suffix is appended until the name is free, so with "Error" and "Error_7" both taken,
    // position 7 gives "Error_7_7". Names entered through Reserve count as taken too.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%d", position);
    std::string unique = name;
    while (used_.count(unique)) unique += suffix;
    used_.insert(unique);
    return unique;
}

void FillDefaultOutputVariables()
{
    // Only an empty list is filled; a list given by the user keeps its items and order.
    if (NoOutputVariables == 0)
        for (const char letter : std::string("yvmpsuwiz"))
            OutputVariables[NoOutputVariables++] = OutputVariable{0, 0, letter};
    // The limit leaves room for both items, whose subscripts are then at most 294 and 295. This
    // step also applies to a list that was not empty, and it does not look whether R or K is
    // already there.
    if (ResidualFieldFlag == 1 && NoOutputVariables <= 294) {
        OutputVariables[NoOutputVariables++] = OutputVariable{1, 0, 'R'};
        OutputVariables[NoOutputVariables++] = OutputVariable{1, 0, 'K'};
    }
}
