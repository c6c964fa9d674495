// What the documents' shell sessions need to run: a folder of small scripts,
// one for each program, that start the program under test as run_program
// does, so that a command names a program as a user does; and the run of a
// session's script in a fresh folder, standard output and error together,
// as a terminal receives them.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "run_program.h"

namespace sessione {

inline void sostituisci(std::string& testo, std::string_view da, std::string_view a) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = testo.find(da, from)) != std::string::npos; from = at + da.size())
    out.append(testo, from, at - from).append(a);
  testo = out.append(testo, from);
}

class Comandi {
 public:
  Comandi()
      : cartella_(std::filesystem::temp_directory_path() /
                  ("qf-comandi-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(cartella_);
    for (const char* programma : {"glificatore", "cerchiometro", "ripassatore", "saluton"}) {
      std::ofstream script(cartella_ / programma);
      script << "#!/bin/sh\nexec";
      for (const std::string& parola : e2e::program_command(programma))
        script << " " << citato(parola);
      script << " \"$@\"\n";
      script.close();
      std::filesystem::permissions(cartella_ / programma, std::filesystem::perms::owner_all);
    }
  }
  ~Comandi() { std::filesystem::remove_all(cartella_); }
  Comandi(const Comandi&) = delete;
  Comandi& operator=(const Comandi&) = delete;
  [[nodiscard]] const std::filesystem::path& cartella() const { return cartella_; }

  // Runs `script` with /bin/sh in a fresh folder (prepared by setup), the
  // programs first on PATH, in the C locale; `out` of the outcome is what
  // the terminal shows.
  [[nodiscard]] e2e::Outcome esegui(const std::string& script, const e2e::Setup& setup) const {
    const std::string path = cartella_.string() + ":" + std::getenv("PATH");
    return e2e::run_in_child(
        [&script, &path] {
          ::setenv("PATH", path.c_str(), 1);
          ::setenv("LC_ALL", "C", 1);
          const std::string tutto = "exec 2>&1\n" + script;
          ::execl("/bin/sh", "sh", "-c", tutto.c_str(), static_cast<char*>(nullptr));
          ::_exit(127);
        },
        setup);
  }

 private:
  static std::string citato(const std::string& parola) {
    std::string out = "'";
    for (const char c : parola) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  std::filesystem::path cartella_;
};

}  // namespace sessione
