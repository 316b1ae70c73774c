#pragma once
// Trigonometry that gives the same bits on every platform: libm results differ
// between systems, and these feed island shapes. Only +, -, *, / and sqrt are
// used, all exactly rounded under IEEE 754 (and built without FMA contraction).

namespace tarnwick::shared::utils::detmath {

double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);

inline float Sinf(float x) { return static_cast<float>(Sin(x)); }
inline float Cosf(float x) { return static_cast<float>(Cos(x)); }
inline float Atan2f(float y, float x) { return static_cast<float>(Atan2(y, x)); }

}  // namespace tarnwick::shared::utils::detmath
