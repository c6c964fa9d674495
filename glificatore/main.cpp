// The codec's process entry. The path of its inner loops is chosen first, so
// that a QF_CODEC_PATH naming none this processor runs ends the run before
// any dialogue or job.
#include "glificatore/percorsi.h"
#include "glificatore/riga_di_comando.h"

int main(int argc, char** argv) {
  (void)glificatore::percorso_in_uso();
  glificatore::start(argc, argv);
}
