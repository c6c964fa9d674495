// The codec's process entry.
#include "glificatore/riga_di_comando.h"

int main(int argc, char** argv) { glificatore::start(argc, argv); }
