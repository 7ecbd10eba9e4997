/*
 * Returns the constant 1, from which High() makes its 2.
 */
#include "low/Low.h"

int Low()
{
    return 1;
}
