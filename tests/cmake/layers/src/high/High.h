/* Declares High(), whose definition calls Low() and adds one to it. */
int High();
