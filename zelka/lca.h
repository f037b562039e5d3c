#pragma once
// The E-M estimation of the latent class model.

class Param;
class LCAParam;
class Data;
class Output;

// Runs REPEAT E-M repeats from random starts, keeps the best in out, and
// sets N(P) and each individual's estimated class in lp.
void LCA(Param& par, LCAParam& lp, Data& data, Output& out);
