// The codec's main program: chooses between a pilot file and the keyboard,
// runs the jobs, and waits for Enter before it ends.
#include "glificatore/programma.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "glificatore/avviso_lettura.h"
#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "support/files.h"
#include "support/line_in.h"
#include "support/line_out.h"
#include "support/run.h"
#include "support/text.h"
#include "support/unit.h"

namespace {

constexpr support::SourceUnit at{"glificatore"};
constexpr support::Unit kPilota{11};
constexpr std::int32_t kMassimoLavori = 9999;

// The jobs of a pilot file whose first line holds 1: one file name a line.
// Returns the status of the read that ended the job list.
support::Status codifica_lavori(support::Text<128>& nome) {
  support::Status stato;
  for (std::int32_t lavoro = 1; lavoro <= kMassimoLavori; ++lavoro) {
    support::read_list(at(74), kPilota, stato, nome);
    if (!stato.ok()) return stato;
    glificatore::codifica(nome.trimmed());
  }
  return stato;
}

// The jobs of a pilot file whose first line holds any other integer: a file
// name and the extension of the files it decodes to, a line each.
support::Status decodifica_lavori(support::Text<128>& nome) {
  // Blank until a job line gives it a value, so that a job whose extension is
  // a null value before any other job gets a lone ".", as an empty one does.
  support::Text<4> estensione;
  support::Status stato;
  for (std::int32_t lavoro = 1; lavoro <= kMassimoLavori; ++lavoro) {
    support::read_list(at(82), kPilota, stato, nome, estensione);
    if (!stato.ok()) return stato;
    estensione[0] = '.';
    glificatore::decodifica(nome.trimmed(), estensione.trimmed());
  }
  return stato;
}

void pilotato(support::Text<128>& pilota) {
  support::write_list(at(56), "Pilotato dal file ", pilota.trimmed());
  support::open(at(58), kPilota, pilota.trimmed(),
                {support::OpenStatus::old, support::Action::read});
  // A lone comma or slash on the first line leaves this value: like every
  // integer but 1, it means decode.
  std::int32_t modo = 0;
  support::Status stato;
  support::read_list(at(60), kPilota, stato, modo);
  if (!stato.ok()) {
    support::write_list(at(62), "Errore di lettura dal file ", pilota.trimmed());
    support::write_list(at(63));
    support::write_list(at(64), "La prima riga deve contenere un intero");
    support::write_list(at(65), "Se l'intero vale 1 codifica altrimenti decodifica");
    support::write_list(at(66), "Se codifica, in ogni riga seguente usa ...");
    support::write_list(at(67), "   il nome del file da codificare, tra doppi apici");
    support::write_list(at(68), "Se decodifica, in ogni riga seguente contiene due dati :");
    support::write_list(at(69), "   1) il nome del file da decodificare, tra doppi apici");
    support::write_list(at(70), "   2) l'estensione dei file generati, tra doppi apici");
    return;
  }
  // The pilot file name field receives each job's file name; the pilot file
  // stays open until the run ends. A job list cut short by the system
  // refusing to read the pilot file is told, naming it.
  const std::string nome_pilota(pilota.trimmed());
  const support::Status fine = modo == 1 ? codifica_lavori(pilota) : decodifica_lavori(pilota);
  glificatore::avvisa_se_rifiutato(at(87), nome_pilota, fine);
}

void manuale() {
  support::write_list(at(92), "Codificatore e Decodificatore in cifre esadecimali");
  support::write_list(at(93), "Usa il file pilotaggio : glificatoreini.txt");
  support::write_list(at(94), "e se non lo trova  tenta di usare glificatoreinu.txt");
  support::write_list(at(95), " ");
  support::write_list(at(96), "Converte un qualsiasi file binario in esadecimale usando");
  support::write_list(at(97), "come cifre i caratteri Unicode da 192 a 207 ossia dei");
  support::write_list(at(98), "caratteri di testo rarissimamente usati nei documenti");
  support::write_list(at(99), "di testo.");
  support::write_list(at(100), "Quando decodifica ignora qualsiasi carattere ad eccezione");
  support::write_list(at(101), "dei caratteri Unicode tra 192 e 208 per cui, in pratica,");
  support::write_list(at(102), "diventa possibile realizzare un file HTML fatto di caratteri");
  support::write_list(at(103), "che non interferiscono con quelli, insoliti, usati dalla");
  support::write_list(at(104), "codifica esadecimale.");
  support::write_list(at(105), " ");
  support::write_list(at(106), "Se trova il carattere 208 in fase di decodifica chiude");
  support::write_list(at(107), "il file che stava scrivendo e ne apre un altro.");
  support::write_list(at(108), " ");
  support::write_list(at(109), "Il primo file che crea decodificando ha estensione .x2345");
  support::write_list(at(110), "l'eventuale secondo .x2346 e cosi' via...");
  support::write_list(at(111), " ");
  support::write_list(at(112), "Ardevisto : versione 4 aprile 2012");
  support::write_list(at(113), " ");
  support::write_list(at(114), "Digita 1 se vuoi codificare, altrimenti decodifica");
  // A lone comma or slash leaves this value, which decodes like every
  // integer but 1.
  std::int32_t modo = 0;
  support::read_list(at(115), modo);
  if (modo == 1) {
    support::write_list(at(117), "Trasforma in esadecimale");
    support::write_list(at(118), "Genera un file con estensione .txt");
    glificatore::codifica("0");
  } else {
    support::write_list(at(121), "Decodifica usando solo i caratteri esadecimali");
    support::write_list(at(122), "Genera file con estensione .x234#");
    glificatore::decodifica("0", ".x");
  }
}

}  // namespace

namespace glificatore {

void programma() {
  support::Text<128> pilota("glificatoreini.txt");
  bool esiste = support::exists(pilota.trimmed());
  // Neither 0 nor 1, so that a lone comma or slash given as an answer takes
  // neither of the two choices the questions offer.
  std::int32_t risposta = -1;
  if (esiste) {
    support::write_list(at(38), "Digita 1 per usare ", pilota.trimmed());
    support::read_list(at(42), risposta);
  }
  if (!esiste || risposta != 1) {
    pilota.assign("glificatoreinu.txt");
    esiste = support::exists(pilota.trimmed());
  }
  support::write_list(at(50), "Digita 0 per operare COMUNQUE manualmente");
  support::read_list(at(52), risposta);
  if (risposta == 0) esiste = false;

  if (esiste) {
    pilotato(pilota);
  } else {
    manuale();
  }

  support::write_list(at(126), "Ha finito. Un invio...");
  support::read_empty(at(127));
  support::end_run();
}

}  // namespace glificatore
