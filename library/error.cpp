/*
 * Ends the program through std::exit, so callers' local objects are never destroyed.
 */
#include "error.h"

#include <cstdlib>
#include <iostream>

void error(std::string msg)
{
    std::cout << "Error detected!" << " : " << msg << "\n";
    std::cout.flush();
    std::exit(1);
}
