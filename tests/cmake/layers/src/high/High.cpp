/*
 * Adds one to what Low() returns, so High() yields 2.
 */
#include "high/High.h"

#include "low/Low.h"

int High()
{
    return Low() + 1;
}
