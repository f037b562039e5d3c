#pragma once
// The run sequences that follow the set-up: the normal run (the minimal
// run under MIN) and the distance run.

class Param;
class LCAParam;
class Data;

// One E-M estimation and the full report, or the minimal line under MIN.
void normal_run(const Param& par, LCAParam& lp, const Data& data);
// The distance run; ends the program with exit status 0.
[[noreturn]] void distance_run(Param& par, LCAParam& lp, Data& data);
