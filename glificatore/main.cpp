// The codec's process entry.
#include "glificatore/programma.h"
#include "support/run.h"

int main() { return support::run_program(&glificatore::programma); }
