// Arrays of the unstructured grid and of the fields on it: per cell, surface, point, nest link,
// connecting-surface pair, bed cell (water column) and structured node, and the timei tables.
// Sized by F 65 (C = MaxCeller, F = MaxFlater, P = MaxPoints, N = MaxNestLinks), G 1 and a few
// counts; every array is zero-filled and null until AllocateUnstructuredArrays creates it.
// Cells, surfaces and points are numbered from 1 (entry 0 unused); nest links from 0.
// Bed-cell arrays hold (NoGridLinesI + 3) x (NoGridLinesJ + 3) entries; a table [r][n] is a
// table of row pointers over one block, row r at element r x n.
#pragma once

// Per cell, int, C entries.
extern int* Csurfs;                      // south side surface of the cell
extern int* Csurfe;                      // east side surface
extern int* Csurfn;                      // north side surface
extern int* Csurfw;                      // west side surface
extern int* Csurfb;                      // bottom surface
extern int* Csurft;                      // top surface
extern int* Ccells;                      // south neighbour cell (0 = none)
extern int* Ccelle;                      // east neighbour cell
extern int* Ccelln;                      // north neighbour cell
extern int* Ccellw;                      // west neighbour cell
extern int* Ccellb;                      // neighbour cell below
extern int* Ccellt;                      // neighbour cell above
extern int* Cpoint1;                     // corner points 1..8: 1..4 at the bottom, 5..8 above them
extern int* Cpoint2;
extern int* Cpoint3;
extern int* Cpoint4;
extern int* Cpoint5;
extern int* Cpoint6;
extern int* Cpoint7;
extern int* Cpoint8;
extern int* Ckind;                       // 0 computational grid, 1 coarse multigrid level, 2 nested block
extern int* CgridI;                      // scratch lists of the geometry routine and the column-block builder
extern int* CgridJ;
extern int* Cgroup;                      // discharge-group mark: +g inflow cell, -g outflow cell
extern int* Cdeadend;                    // 1 for a dead-end cell
extern int* Ctrekant;                    // shoreline corner code (0 ordinary cell)
extern int* Cbedcell;                    // bed cell (water column) of the cell
extern int* Cdonor;                      // donor cell of a water-level value (N > 1)
extern int* Cparent;                     // nearest cell of the enclosing block (N > 1)
extern int* CbottomS;                    // F 114 = 20: neighbour on that side of the column's bottom cell
extern int* CbottomE;
extern int* CbottomN;
extern int* CbottomW;
extern int* CnoS;                        // F 137: neighbours on a non-conforming side (0 = one ordinary)
extern int* CnoE;
extern int* CnoN;
extern int* CnoW;
extern int* CwetStatus;                  // F 236 or F 248: wet/dry status of the fill-ratio methods

// Per cell, double, C entries.
extern double* Cdxdi;                    // x, y, z of the face-to-face vectors in i, j and k, m
extern double* Cdxdj;
extern double* Cdxdk;
extern double* Cdydi;
extern double* Cdydj;
extern double* Cdydk;
extern double* Cdzdi;
extern double* Cdzdj;
extern double* Cdzdk;
extern double* Cidist;                   // half widths and half height, m
extern double* Cjdist;
extern double* Ckdist;
extern double* Cxcenter;                 // centroid, m
extern double* Cycenter;
extern double* Czcenter;
extern double* Volume;                   // volume, m3
extern double* Careax;                   // face areas, m2
extern double* Careay;
extern double* Careaz;
extern double* Cu;                       // velocity components, m/s
extern double* Cv;
extern double* Cw;
extern double* Pres;                     // pressure
extern double* Ck;                       // turbulent kinetic energy k
extern double* Ceps;                     // its dissipation epsilon
extern double* Cnut;                     // eddy viscosity
extern double* CnutVertical;             // eddy viscosity on horizontal faces
extern double* Croughness;               // roughness ks, m
extern double* CinvAp;                   // 1/Cap of the U equation
extern double* CdensPresI;               // density pressure differences across the cell
extern double* CdensPresJ;
extern double* Cap;                      // central coefficient of the equation being solved
extern double* Cae;                      // neighbour coefficients
extern double* Caw;
extern double* Cas;
extern double* Can;
extern double* Cat;
extern double* Cab;
extern double* Csource;                  // source of the equation being solved
extern double* CfScratch;                // second buffer of the solved variable
extern double* CinvCap;                  // 1/Cap for the threaded solvers
extern double* CfOwn;                    // array behind Cf: the pressure correction of equation 4
extern double* CfOldOwn;                 // array behind Cf_old
extern double* Cf;                       // the variable being solved (CfOwn unless a driver repoints it)
extern double* Cf_old;                   // its previous-time-level values (CfOldOwn by default)
extern double* Cveg;                     // F 115: vegetation value of the cell
extern double* Caee;                     // second-neighbour coefficients (second-order schemes)
extern double* Caww;
extern double* Cass;
extern double* Cann;
extern double* Catt;
extern double* Cabb;
extern double* Cu_old;                   // transient: values of the previous time level
extern double* Cv_old;
extern double* Cw_old;
extern double* Pres_old;
extern double* Ck_old;
extern double* Ceps_old;
extern double* CinvAp_old;
extern double* Cu_old2;                  // transient and F 208: velocities two time levels back
extern double* Cv_old2;
extern double* Cw_old2;
extern double* CinvApSimplec;            // F 171 > 0: SIMPLEC coefficient
extern double* Cu_pseudo;                // F 171 > 1: SIMPLER pseudo-velocities
extern double* Cv_pseudo;
extern double* Cw_pseudo;
extern double* Cu_res;                   // F 153 = 1: residual fields
extern double* Cv_res;
extern double* Cw_res;
extern double* Cpres_res;
extern double* Ck_res;
extern double* Ceps_res;
extern double* CfillRatio;               // F 236 or F 248: fill ratio of the cell
extern double* CtdmaP;                   // F 186 or F 261 = 18: recurrence terms of the vertical-line solver
extern double* CtdmaQ;
extern double* Czcenter_old;             // F 147 copy mode 0: Czcenter before a grid change
extern double* Ckdist_old;               // F 147 copy mode 2: Ckdist before a grid change

// Per cell, tables [row][cell] of C entries per row.
extern double** conc;                    // [0..NoSizes]: suspended sediment per size, row 0 the total
extern double** conc_old;                // [0..NoSizes], transient: previous time step
extern double** CatSize;                 // [0..NoSizes]: per-size coefficients of the concentration equations
extern double** CabSize;
extern double** CapSize;
extern double** CsourceSize;             // [0..NoSizes] per-size sources, or [0..4] of the coupled variables
extern double** CapCoupled;              // [0..4], F 170: central-coefficient additions of U, V, W, k, eps
extern double** CfCoupled;               // [0..4], F 170: their values
extern double** Ccomp;                   // [0..NoComponents-1]: water-quality concentrations
extern double** Ccomp_old;               // [0..NoComponents-1], transient: previous time step
extern double** Cstress;                 // [0..12], F 248: stresses and forces of the elastic bed model
extern double** SWState;                 // [0..2], F 311: shallow-water state h, hu, hv
extern double** SWFluxX;                 // [0..2]: its fluxes in x
extern double** SWFluxY;                 // [0..2]: its fluxes in y
extern int** Cmultigrid;                 // [cell][0..4] (or [0..1] with F 152 = 2 alone): multigrid link record
extern int NoMultigridLevels;            // F 168: multigrid levels built, the fine grid counted as level 1

// Per cell, neighbour lists [cell][0..NoLevels-1] of a non-conforming side (F 137).
extern int** CnbListS;                   // the neighbour cells
extern int** CnbListE;
extern int** CnbListN;
extern int** CnbListW;
extern double** CasList;                 // their coefficients
extern double** CaeList;
extern double** CanList;
extern double** CawList;
extern double** CassList;                // their second-neighbour coefficients
extern double** CaeeList;
extern double** CannList;
extern double** CawwList;

// Per surface, F entries.
extern int* Fcell1;                      // the two cells of the surface; flux positive from 1 to 2
extern int* Fcell2;
extern int* Ffarcell1;                   // the cells beyond them
extern int* Ffarcell2;
extern int* Ftype1;                      // side codes
extern int* Ftype2;
extern int* Fflagflow;                   // flow flag
extern int* Fsign;                       // orientation sign
extern int* Fmulti;                      // mark of a face shared by several cells
extern int* Fpoint1;                     // the four corner points
extern int* Fpoint2;
extern int* Fpoint3;
extern int* Fpoint4;
extern double* Fflux;                    // mass flux, kg/s
extern double* FdensPres;                // density pressure difference
extern double* Farea;                    // area, m2
extern double* Fdist1;                   // half widths of the two cells, m
extern double* Fdist2;
extern double* Fareax;                   // area vector, m2
extern double* Fareay;
extern double* Fareaz;
extern double* Fnormalx;                 // unit normal
extern double* Fnormaly;
extern double* Fnormalz;
extern double** SWFaceX;                 // [0..3][surface], F 311: shallow-water face values
extern double** SWFaceY;

// Per point, P entries.
extern double* Px;                       // coordinates, m
extern double* Py;
extern double* Pz;
extern int* Plinked;                     // point number used in the graphics output
extern int* Pkooi;                       // structured node indices
extern int* Pkooj;

// Per nest link, N entries (indexed from 0).
extern int (*NestLinkDonors)[4];         // four donor cells per link
extern int* NestLinkTag;
extern int* NestLinkSurface;
extern int* NestLinkCell;
extern int* NestLinkBlock;
extern double (*NestLinkDirections)[4][3];   // four unit vectors per link
extern double (*NestLinkWeights)[4];     // four weights per link
extern double* NestLinkFlux;

// Connecting-surface pairs, MaxConnectingSurfaces entries (indexed from 0).
extern int (*ConnectingSurfaces)[2];

// Structured maps [0..NoGridLinesI+1][0..NoGridLinesJ+1].
extern int** ColumnCellCount;
extern int** NodeLevelCount;
extern int** NodeMinCellCount;
extern int** NodeMaxCellCount;
extern int** SteepColumn;
extern int** CellJumpI;                  // F 64 = 9
extern int** CellJumpJ;
extern int** NodeJumpMin;
extern int*** CellIndexMap;              // [i][j][0..CellIndexMapDepth-1]: cells of a column, coarse cells of a level
extern int CellIndexMapDepth;            // entries per column of CellIndexMap (max(NoLevels, MultigridMode) + 2)
extern int*** PointIndexMap;             // [i][j][0..NoLevels+1], F 64 = 14 or 15: points of a node

// Grid-line work arrays, max(NoGridLinesI + 2, NoGridLinesJ + 2, NoLevels + 2) entries.
extern double* TdmaLineQ;
extern double* TdmaLineP;

// Per bed cell, one value each.
extern int* Bcellt;                      // bottom cell of the column
extern int* Bcellt_old;                  // the same on the previous grid
extern int* Bnocells;                    // cells in the column
extern int* Bnocells_old;                // the same on the previous grid
extern int* Bkooi;                       // structured column indices
extern int* Bkooj;
extern int* BslideLabel;                 // sand-slide label
extern int* Bparent;                     // F 261 or F 238 > 2: bed cell of the enclosing block
extern int* BtopLayer;                   // F 134 > 2 or F 37 = 3: top active layer of the bed
extern double* Bdepth;                   // column depth, m
extern double* Bdepth_old;               // the same on the previous grid
extern double* Barea;                    // horizontal area, m2
extern double* Bfroude;                  // Froude number
extern double* Bedform;                  // bedform height, m
extern double* Broughness;               // bed roughness, m
extern double* Bd90;                     // d90, m
extern double* Bedmove;                  // bed-level change of the step, m
extern double* BboundaryFlux;            // boundary exchange
extern double* BinitialLevel;            // F 255 > 1 or F 37 = 3: bed level at the start of the sediment task
extern double* BwaterLevel;              // F 236 or F 248: water level of the fill-ratio methods
extern double* Bslide;                   // sand-slide work value
extern double* BmeanPressure;            // F 233 = 6 or 7: mean pressure of the column
extern double* BLevelCorrection;         // F 36 = 50 or F 271: water-level change from the pressure corrections
extern double* BLevelSource;             // F 36 = 50: source of the bed-cell water-level equation
extern double* Bgroundwater;             // F 262: groundwater level
extern double* BslopeParam1;             // F 274: bed-slope parameters of the column
extern double* BslopeParam2;
extern double* BslopeParam3;
extern double* BcriticalSlope;
extern double* BthicknessDefect;         // F 277: accumulated thickness defect

// Per bed cell, tables.
extern double*** BSedDistrib;            // [layer 0..NoBedLayers][k 0..NoSizes][bed cell]: k 0 thickness, else fraction
extern double** BsolidFraction;          // [layer 0..NoBedLayers][bed cell]: solid volume fraction
extern double** Bconc;                   // [size 0..NoSizes][bed cell]: bed concentration
extern double** Boutflow;                // outflow coefficient per size
extern double** Bpickup;                 // pick-up source per size
extern double** Bdeposit;                // F 37 = 3: deposited thickness per size in the step
extern double** Bcomponent;              // [0..NoWQSourceFields-1][bed cell]: bed-side water-quality state
extern double**** Bveg;                  // [bed cell][time][variable 0..NoVegVariables][level]: vegdata
extern double* VegTimes;                 // NoVegTimes + 1 times of the vegetation time steps

// Time series of timei, transient runs only, rows 0..MaxTimeiSteps.
extern double* TimeiTimes;               // time, s
extern double* TimeiTimeStep;            // time step, s
extern double* TimeiWaterLevel;          // reference water level, m
extern double* TimeiWaterLevel2;         // second water level, m
extern double* TimeiIrradiance;          // irradiance
extern double* TimeiProcess1060Value;    // extra value of water-quality process 1060
extern double** TimeiDischarges;         // [row][0..9]: discharges of groups 1..9, m3/s
extern double** TimeiConcentrations;     // [row][0..19]: inflow concentrations
extern double** TimeiWind;               // [row][0..2]: wind speed and direction

// Creates every array that the settings call for; the bytes allocated, -1 when one failed.
double AllocateUnstructuredArrays();
// Releases every array of this store and sets its pointer to null.
void ReleaseUnstructuredArrays();

// The previous time level of the flow (u, v, w, p, k, epsilon) from the present one on cells
// first..last; nothing when the old-level arrays do not exist.
void SaveOldFlowValues(int first, int last);
