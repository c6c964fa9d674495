// Pieces of the glificatore dialogue and an independent builder of glyph hex
// text, shared by the end-to-end tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "run_program.h"

namespace dialogo {

// Console lines as the user sees them: each given line followed by CR LF.
inline std::string righe(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// The lines a pilot file whose first item is not an integer gets.
inline std::string aiuto_pilota(std::string_view pilota) {
  return righe({
      " Errore di lettura dal file " + std::string(pilota),
      "",
      " La prima riga deve contenere un intero",
      " Se l'intero vale 1 codifica altrimenti decodifica",
      " Se codifica, in ogni riga seguente usa ...",
      "    il nome del file da codificare, tra doppi apici",
      " Se decodifica, in ogni riga seguente contiene due dati :",
      "    1) il nome del file da decodificare, tra doppi apici",
      "    2) l'estensione dei file generati, tra doppi apici",
  });
}

// The manual-mode banner, up to its question.
inline std::string banner() {
  return righe({
      " Codificatore e Decodificatore in cifre esadecimali",
      " Usa il file pilotaggio : glificatoreini.txt",
      " e se non lo trova  tenta di usare glificatoreinu.txt",
      "  ",
      " Converte un qualsiasi file binario in esadecimale usando",
      " come cifre i caratteri Unicode da 192 a 207 ossia dei",
      " caratteri di testo rarissimamente usati nei documenti",
      " di testo.",
      " Quando decodifica ignora qualsiasi carattere ad eccezione",
      " dei caratteri Unicode tra 192 e 208 per cui, in pratica,",
      " diventa possibile realizzare un file HTML fatto di caratteri",
      " che non interferiscono con quelli, insoliti, usati dalla",
      " codifica esadecimale.",
      "  ",
      " Se trova il carattere 208 in fase di decodifica chiude",
      " il file che stava scrivendo e ne apre un altro.",
      "  ",
      " Il primo file che crea decodificando ha estensione .x2345",
      " l'eventuale secondo .x2346 e cosi' via...",
      "  ",
      " Ardevisto : versione 4 aprile 2012",
      "  ",
      " Digita 1 se vuoi codificare, altrimenti decodifica",
  });
}

// With no pilot file: the question, the banner and the encoder's first line.
inline std::string avvio_codifica() {
  return righe({" Digita 0 per operare COMUNQUE manualmente"}) + banner() +
         righe({" Trasforma in esadecimale", " Genera un file con estensione .txt",
                " Digita il nome del file da trasformare in esadecimale"});
}

// With no pilot file: the question, the banner and the decoder's first line.
inline std::string avvio_decodifica() {
  return righe({" Digita 0 per operare COMUNQUE manualmente"}) + banner() +
         righe({" Decodifica usando solo i caratteri esadecimali",
                " Genera file con estensione .x234#", " Digita il nome del file da decodificare"});
}

inline const std::string kFine = righe({" Ha finito. Un invio..."});

// The answers that reach the manual encoder or decoder with no pilot file.
inline const std::string kManualeCodifica = "5\n1\n";
inline const std::string kManualeDecodifica = "5\n2\n";

// A fatal end of input at a console read of the codec.
inline std::string fine_input(int line) {
  return "At line " + std::to_string(line) +
         " of file glificatore (Unit 5)\n"
         "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n"
         "Quernal runtime error: End of file\n";
}

// A fatal open refused by the operating system at `line`, naming the file.
inline std::string apertura_rifiutata(int line, const std::string& name, int error) {
  return "At line " + std::to_string(line) + " of file glificatore file: \"" + name +
         "\"\n"
         "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n"
         "Quernal runtime error: " +
         e2e::os_text(error) + "\n";
}

// Glyph hex text of `bytes`, built from the format's description: opening,
// digits from a table of the sixteen glyphs, a line end after every 36th
// pair, closing.
inline std::string glifi(std::string_view bytes) {
  static constexpr char kCifre[] =
      "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF";
  std::string out = "<!--\r\n";
  std::size_t in_line = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kCifre[b / 16];
    out += kCifre[b % 16];
    if (++in_line == 36) {
      out += "\r\n";
      in_line = 0;
    }
  }
  out += "\r\n--> ";
  return out;
}

// The length every glyph hex text of n bytes must have.
inline std::size_t lunghezza_glifi(std::size_t n) { return 12 + 2 * n + 2 * (n / 36); }

// The bytes a run left in the file `name`, or a marker when it left none.
inline std::string file(const e2e::Outcome& r, const std::string& name) {
  const auto it = r.files.find(name);
  return it == r.files.end() ? "<no file " + name + ">" : it->second;
}

// A set-up with the given files and stdin bytes.
inline e2e::Setup con(std::map<std::string, std::string> files, std::string stdin_bytes = "") {
  e2e::Setup setup;
  setup.files = std::move(files);
  setup.stdin_bytes = std::move(stdin_bytes);
  return setup;
}

inline std::string casuali(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

}  // namespace dialogo
