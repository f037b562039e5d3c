// Placeholder until the run sequences are written: the set-up ends the run.
#include "runs.h"

#include <cstdlib>

void normal_run(Param&, LCAParam&, Data&) {}

void distance_run(Param&, LCAParam&, Data&)
{
    std::exit(0);
}
