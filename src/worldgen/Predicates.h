#pragma once
// Exact geometric predicates on float coordinates: a fast double filter, then
// exact expansion arithmetic when the filter cannot decide. The triangulation
// must not depend on rounding, or near-degenerate islands would differ.

namespace tarnwick::shared::hex::generator::map::geom {

// > 0 when a, b, c turn counter-clockwise (y up), < 0 clockwise, 0 collinear.
int Orient(float ax, float ay, float bx, float by, float cx, float cy);

// > 0 when d lies inside the circle through a, b, c given counter-clockwise,
// < 0 outside, 0 on it.
int InCircle(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);

}  // namespace tarnwick::shared::hex::generator::map::geom
