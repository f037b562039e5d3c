#pragma once
// The analysis program's version, shown in its usage text and report banner.

inline constexpr char zelka_version[] = "1.0.0";
