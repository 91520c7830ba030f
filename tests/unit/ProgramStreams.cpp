// Built without the toolkit's position-independent code, as the
// application's own sources are, so that the program takes copies of the C
// library's stream pointers, as the application does.
#include <cstdio>

FILE** ProgramStderr() { return &stderr; }
