// Water levels at the edges of the wet area after a free-surface update: the reference level on
// the reference group, the edge rules of F 187, and the outflow edges and shallow columns of F 229.
// Main thread only.
#pragma once

// Sets the two surface nodes (slot NoLevels only) of every open side of the columns of the
// group SurfaceRefGroup to GlobZRef.
void SetGroupWaterLevel();

// The edge rule of F 187 with z the reference level of the update: 1 zero gradient at the block
// edges, k >= 2 z on the reference group's open edges and at least z on the k node lines inward,
// -1 at least bed + 1.0001 MinimumDepth on the edges of the second reference group; else nothing.
void SetBoundaryWaterLevels(double z);

// F 229 1: raises the nodes of outflow edges towards a Manning-Strickler normal-flow level;
// F 229 2: raises the corners of very shallow supercritical columns at a domain edge.
void SetOutflowWaterLevelsManning();
