// The sessions of the manual pages' examples, read from the pages in the
// source tree and run again against the programs: a change to a page or to
// a program that makes them disagree fails here at once.
//
// A block marked `.\" esempio: NAME` is the text between the .EX and .EE that
// follow the mark. In a dialogue, a bold line is a typed answer, "[invio]" in
// italics an empty line, and every other line one output line (CR LF). In a
// shell session, a line starting with "$ " is a command (bold after the
// prompt), "> " starts a further line of the same command, and the other
// lines are what the terminal shows, standard output and error together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "sessione_shell.h"
#include "source_tree.h"
#include "utf8_path.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

struct Blocco {
  std::string pagina;
  std::vector<std::string> righe;
};

// Every marked example of every page, by name.
std::map<std::string, Blocco> esempi() {
  std::map<std::string, Blocco> out;
  for (const auto& entry : fs::directory_iterator(source_tree::kRoot / "man")) {
    if (entry.path().extension() != ".1") continue;
    std::ifstream page(entry.path());
    const std::string marca = ".\\\" esempio: ";
    std::string riga, nome;
    bool dentro = false;
    while (std::getline(page, riga)) {
      if (riga.starts_with(marca)) {
        nome = riga.substr(marca.size());
        EXPECT_FALSE(out.contains(nome)) << "two examples named " << nome;
        out[nome].pagina = entry.path().filename().string();
      } else if (!nome.empty() && riga == ".EX") {
        dentro = true;
      } else if (dentro && riga == ".EE") {
        dentro = false;
        nome.clear();
      } else if (dentro) {
        out[nome].righe.push_back(riga);
      }
    }
  }
  return out;
}

using sessione::sostituisci;

// The text a line of a block shows, its roff escapes undone.
std::string testo(std::string riga) {
  sostituisci(riga, "\\-", "-");
  sostituisci(riga, "\\(aq", "'");
  sostituisci(riga, "\\ ", " ");
  sostituisci(riga, "\\&", "");
  sostituisci(riga, "\\e", "\\");
  // The accented letters of the programs' Italian texts.
  for (const auto& [escape, letter] :
       {std::pair{"\\(`a", "à"}, std::pair{"\\(`e", "è"}, std::pair{"\\('e", "é"},
        std::pair{"\\(`i", "ì"}, std::pair{"\\(`o", "ò"}, std::pair{"\\(`u", "ù"}})
    sostituisci(riga, escape, letter);
  return riga;
}

// The text inside \fB...\fP, or empty when the line is not that.
bool grassetto(const std::string& riga, std::string& dentro) {
  if (!riga.starts_with("\\fB") || !riga.ends_with("\\fP")) return false;
  dentro = testo(riga.substr(3, riga.size() - 6));
  return true;
}

struct Dialogo {
  std::string stdin_bytes;
  std::string out;
};

Dialogo dialogo(const Blocco& b) {
  Dialogo d;
  std::string digitato;
  for (const std::string& riga : b.righe) {
    if (riga == "\\fI[invio]\\fP") {
      d.stdin_bytes += "\n";
    } else if (grassetto(riga, digitato)) {
      d.stdin_bytes += digitato + "\n";
    } else {
      d.out += testo(riga) + "\r\n";
    }
  }
  return d;
}

struct Sessione {
  std::string script;
  std::string terminale;
};

Sessione sessione(const Blocco& b) {
  Sessione s;
  std::string comando;
  for (const std::string& riga : b.righe) {
    if (riga.starts_with("$ ") || riga.starts_with("> ")) {
      EXPECT_TRUE(grassetto(riga.substr(2), comando)) << "not a bold command: " << riga;
      s.script += comando + "\n";
    } else {
      s.terminale += testo(riga) + "\n";
    }
  }
  return s;
}

bool e_sessione(const Blocco& b) { return !b.righe.empty() && b.righe.front().starts_with("$ "); }

// What an example needs: the programs that run a dialogue (a session names
// its own), the folders and files it starts with, and files it must leave in
// the folder of its run.
struct Preparazione {
  std::vector<std::string> programmi;
  Files files;
  Files attesi;
  std::vector<std::string> cartelle;
};

const std::string kSaluti = "ciao\n";
const std::string kPagina = "pagina di prova\n";
const std::string kIni = "1\n\"saluti.txt\"\n\"pagina.htm\"\n";
const std::string kInu = "0\n\"saluti.txt.txt\" \".bin\"\n";
const std::string kSalutiGlifi = "<!--\r\n\xC6\xC3\xC6\xC9\xC6\xC1\xC6\xCF\xC0\xCA\r\n--> ";

std::map<std::string, Preparazione> preparazioni() {
  return {
      {"cerchiometro-10", {{"cerchiometro"}, {}, {}, {}}},
      {"cerchiometro-riga-di-comando", {{}, {}, {}, {}}},
      {"ripassatore-7", {{"ripassatore", "saluton"}, {}, {}, {}}},
      {"glificatore-codifica",
       {{"glificatore"}, {{"saluti.txt", kSaluti}}, {{"saluti.txt.txt", kSalutiGlifi}}, {}}},
      {"glificatore-pilota",
       {{"glificatore"},
        {{"saluti.txt", kSaluti}, {"pagina.htm", kPagina}, {"glificatoreini.txt", kIni}},
        {{"saluti.txt.txt", kSalutiGlifi}},
        {}}},
      {"glificatore-decodifica",
       {{"glificatore"},
        {{"glificatoreini.txt", kIni},
         {"glificatoreinu.txt", kInu},
         {"saluti.txt.txt", kSalutiGlifi + "\xD0"}},
        {{"saluti.txt.txt.bin2345", kSaluti}, {"saluti.txt.txt.bin2346", ""}},
        {}}},
      {"glificatore-riga-di-comando",
       {{},
        {{"saluti.txt", kSaluti}, {"pagina.htm", kPagina}},
        {{"saluti.txt.txt", kSalutiGlifi}, {"saluti.txt.txt.bin2345", kSaluti}},
        {}}},
      {"glificatore-filtro", {{}, {{"saluti.txt", kSaluti}}, {{"saluti.glifi", kSalutiGlifi}}, {}}},
      {"glificatore-script",
       {{}, {{"foto/gatto.jpg", "miao"}, {"foto/mare d'estate.jpg", "onde"}}, {}, {"foto"}}},
  };
}

void metti(const fs::path& cartella, const Preparazione& p) {
  for (const std::string& c : p.cartelle) fs::create_directories(cartella / c);
  for (const auto& [nome, bytes] : p.files)
    std::ofstream(cartella / utf8_path(nome), std::ios::binary) << bytes;
}

TEST(EsempiMan, EveryExampleHasItsPreparation) {
  std::set<std::string> nelle_pagine, preparati;
  for (const auto& [nome, blocco] : esempi()) {
    nelle_pagine.insert(nome);
    EXPECT_FALSE(blocco.righe.empty()) << nome << " has no .EX block";
  }
  for (const auto& [nome, p] : preparazioni()) preparati.insert(nome);
  EXPECT_EQ(nelle_pagine, preparati);
}

// Checks the files an example must leave in the folder of its run.
void controlla_file(const e2e::Outcome& r, const Preparazione& p) {
  for (const auto& [file, bytes] : p.attesi) {
    const auto preso = r.files.find(file);
    ASSERT_TRUE(preso != r.files.end()) << file;
    EXPECT_EQ(preso->second, bytes) << file;
  }
}

TEST(EsempiMan, TheProgramsPrintWhatThePagesShow) {
  const std::map<std::string, Blocco> blocchi = esempi();
  const sessione::Comandi comandi;
  for (const auto& [nome, p] : preparazioni()) {
    SCOPED_TRACE(nome);
    const auto it = blocchi.find(nome);
    if (it == blocchi.end()) continue;  // told by the test above
    e2e::Setup setup;
    // A structured binding is named in the capture through a reference of
    // its own: Clang before 16 captures no bindings.
    setup.prepare = [&da_mettere = p](const fs::path& cartella) { metti(cartella, da_mettere); };
    if (e_sessione(it->second)) {
      const Sessione s = sessione(it->second);
      const e2e::Outcome r = comandi.esegui(s.script, setup);
      std::string terminale = r.out;
      sostituisci(terminale, "\r\n", "\n");
      EXPECT_EQ(terminale, s.terminale);
      EXPECT_EQ(r.status, 0);
      controlla_file(r, p);
      continue;
    }
    const Dialogo d = dialogo(it->second);
    for (const std::string& programma : p.programmi) {
      SCOPED_TRACE(programma);
      setup.stdin_bytes = d.stdin_bytes;
      const e2e::Outcome r = e2e::run_program(programma, setup);
      EXPECT_EQ(r.out, d.out);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      controlla_file(r, p);
    }
  }
}

}  // namespace
