// The README's command blocks, read from README.md in the source tree and
// checked against the programs, as the manual pages' examples are.
//
// Every fenced block of the README follows one of two marks, on the line
// just before its opening fence:
//   <!-- esempio: NAME -->      a shell session run here in a fresh folder,
//                               its terminal compared byte for byte with the
//                               block ("$ " starts a command, "> " a further
//                               line of it, every other line is what the
//                               terminal shows, standard output and error
//                               together); the session ends with status 0;
//   <!-- provato da: PATH -->   commands that set up, build or install, run
//                               by the script PATH of the source tree (a
//                               stage of run-tests): each command's program
//                               must be named there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sessione_shell.h"
#include "source_tree.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReadme = source_tree::kRoot / "README.md";

struct Blocco {
  std::string mark;  // what follows "<!-- " and comes before " -->"
  int line = 0;      // of the opening fence
  std::vector<std::string> righe;
};

std::vector<std::string> righe_del_readme() {
  std::ifstream file(kReadme);
  std::vector<std::string> out;
  for (std::string riga; std::getline(file, riga);) out.push_back(riga);
  return out;
}

// Every fenced block, with the mark of the line before it (empty if none).
std::vector<Blocco> blocchi() {
  const std::vector<std::string> righe = righe_del_readme();
  std::vector<Blocco> out;
  for (std::size_t i = 0; i < righe.size(); ++i) {
    if (!righe[i].starts_with("```")) continue;
    Blocco b;
    b.line = static_cast<int>(i) + 1;
    if (i > 0 && righe[i - 1].starts_with("<!-- ") && righe[i - 1].ends_with(" -->"))
      b.mark = righe[i - 1].substr(5, righe[i - 1].size() - 9);
    for (++i; i < righe.size() && righe[i] != "```"; ++i) b.righe.push_back(righe[i]);
    out.push_back(b);
  }
  return out;
}

struct Sessione {
  std::string script;
  std::string terminale;
  std::vector<std::string> comandi;
};

Sessione sessione(const Blocco& b) {
  Sessione s;
  for (const std::string& riga : b.righe) {
    if (riga.starts_with("$ ")) {
      s.comandi.push_back(riga.substr(2));
      s.script += riga.substr(2) + "\n";
    } else if (riga.starts_with("> ")) {
      s.script += riga.substr(2) + "\n";
    } else {
      s.terminale += riga + "\n";
    }
  }
  return s;
}

const std::string kEsempio = "esempio: ";
const std::string kProvatoDa = "provato da: ";

TEST(EsempiReadme, EveryBlockIsMarkedAndEveryExampleNamedOnce) {
  std::set<std::string> nomi;
  const std::vector<Blocco> tutti = blocchi();
  EXPECT_GE(tutti.size(), 4u);
  for (const Blocco& b : tutti) {
    SCOPED_TRACE("README.md line " + std::to_string(b.line));
    EXPECT_TRUE(b.mark.starts_with(kEsempio) || b.mark.starts_with(kProvatoDa))
        << "a block without a mark: " << b.mark;
    if (b.mark.starts_with(kEsempio)) {
      EXPECT_TRUE(nomi.insert(b.mark).second) << b.mark;
    }
    ASSERT_FALSE(b.righe.empty());
    EXPECT_TRUE(b.righe.front().starts_with("$ ")) << "not a session";
  }
}

TEST(EsempiReadme, TheProgramsPrintWhatTheReadmeShows) {
  const sessione::Comandi comandi;
  for (const Blocco& b : blocchi()) {
    if (!b.mark.starts_with(kEsempio)) continue;
    SCOPED_TRACE(b.mark + " (README.md line " + std::to_string(b.line) + ")");
    const Sessione s = sessione(b);
    const e2e::Outcome r = comandi.esegui(s.script, {});
    std::string terminale = r.out;
    sessione::sostituisci(terminale, "\r\n", "\n");
    EXPECT_EQ(terminale, s.terminale);
    EXPECT_EQ(r.status, 0);
  }
}

// A block of set-up, build or install commands names the script that runs
// them; that script must exist and start each command's program.
TEST(EsempiReadme, CommandsRunElsewhereAreRunThere) {
  for (const Blocco& b : blocchi()) {
    if (!b.mark.starts_with(kProvatoDa)) continue;
    SCOPED_TRACE("README.md line " + std::to_string(b.line));
    const fs::path script = source_tree::kRoot / b.mark.substr(kProvatoDa.size());
    ASSERT_TRUE(fs::is_regular_file(script)) << script;
    const std::string testo = source_tree::bytes_of(script);
    for (std::string comando : sessione(b).comandi) {
      if (comando.starts_with("sudo ")) comando.erase(0, 5);
      const std::string programma = fs::path(comando.substr(0, comando.find(' '))).filename();
      EXPECT_NE(testo.find(programma), std::string::npos)
          << script << " does not run " << programma << " (" << comando << ")";
    }
  }
}

// The README is a door: its first command on the first screen, and short.
TEST(EsempiReadme, TheFirstCommandIsOnTheFirstScreen) {
  const std::vector<std::string> righe = righe_del_readme();
  EXPECT_LE(righe.size(), 200u);
  std::size_t prima = 0;
  while (prima < righe.size() && !righe[prima].starts_with("$ ")) ++prima;
  EXPECT_LT(prima, 30u) << "the first command is on line " << prima + 1;
}

}  // namespace
