/* Declares Low(), which takes no argument and returns the constant 1. */
int Low();
