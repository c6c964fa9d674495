// Long names: a typed name keeps its first 256 bytes; a name of 260 bytes or
// more cannot be opened. Names over 255 bytes need folders (a single name on
// Linux has at most 255 bytes), so the files stand in a folder of 200 bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

const std::string kCartella(200, 'd');

// A path of `length` bytes: the folder, a slash, then a file name of "f"s.
std::string percorso(std::size_t length) {
  return kCartella + "/" + std::string(length - kCartella.size() - 1, 'f');
}

std::string leggi(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<no file " + path.string() + ">";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

struct Esito {
  e2e::Outcome r;
  std::map<std::string, std::string> nested;  // files in the folder, by name
};

// Runs the codec with `source` written at `path` (inside the 200-byte folder)
// and collects the files the folder holds afterwards.
Esito run_with(const std::string& path, const std::string& source, const std::string& typed) {
  std::filesystem::path folder;
  e2e::Setup setup = dialogo::con({}, typed);
  setup.keep_folder = true;
  setup.prepare = [&](const std::filesystem::path& f) {
    folder = f;
    std::filesystem::create_directory(f / kCartella);
    std::ofstream(f / path, std::ios::binary) << source;
  };
  Esito e{e2e::run_program("glificatore", setup), {}};
  for (const auto& entry : std::filesystem::directory_iterator(folder / kCartella))
    e.nested[entry.path().filename().string()] = leggi(entry.path());
  std::filesystem::remove_all(folder);
  return e;
}

TEST(LongNames, ATargetOf259BytesIsWrittenOneOf260IsRefused) {
  const std::string abc = "abc";
  {
    SCOPED_TRACE("source of 255 bytes, target of 259");
    const std::string nome = percorso(255);
    const Esito e = run_with(nome, abc, dialogo::kManualeCodifica + nome + "\n\n");
    EXPECT_EQ(e.r.out, dialogo::avvio_codifica() +
                           righe({" Cerco " + nome, " Apertura riuscita", " Ha letto  3  caratteri.",
                                  " Chiusura riuscita di " + nome + ".txt"}) +
                           dialogo::kFine);
    EXPECT_EQ(e.r.status, 0);
    const std::string base = nome.substr(kCartella.size() + 1);
    EXPECT_EQ(e.nested, (std::map<std::string, std::string>{{base, abc},
                                                            {base + ".txt", dialogo::glifi(abc)}}));
  }
  {
    SCOPED_TRACE("source of 256 bytes, target of 260");
    const std::string nome = percorso(256);
    const Esito e = run_with(nome, abc, dialogo::kManualeCodifica + nome + "\n\n");
    EXPECT_EQ(e.r.out, dialogo::avvio_codifica() + righe({" Cerco " + nome, " Apertura riuscita"}));
    const std::string err = "At line 161 of file glificatore file: \"" + nome + ".txt\"\n" +
                            kTraceback + "Quernal runtime error: " + e2e::os_text(ENAMETOOLONG) +
                            "\n";
    EXPECT_EQ(e2e::with_platform_text(e.r.err, err), err);
    EXPECT_EQ(e.r.status, 2);
    EXPECT_EQ(e.nested, (std::map<std::string, std::string>{{nome.substr(201), abc}}));
  }
  {
    SCOPED_TRACE("decoder: input of 253 bytes, output of 259");
    const std::string nome = percorso(253);
    const Esito e = run_with(nome, dialogo::glifi(abc), dialogo::kManualeDecodifica + nome + "\n\n");
    EXPECT_EQ(e.r.out, dialogo::avvio_decodifica() +
                           righe({" Cerco " + nome, " Apertura riuscita", " Ha letto  18  caratteri.",
                                  " Chiusura riuscita file con estensione .x2345"}) +
                           dialogo::kFine);
    EXPECT_EQ(e.r.status, 0);
    EXPECT_EQ(e.nested.at(nome.substr(201) + ".x2345"), abc);
  }
  {
    SCOPED_TRACE("decoder: input of 254 bytes, output of 260");
    const std::string nome = percorso(254);
    const Esito e = run_with(nome, dialogo::glifi(abc), dialogo::kManualeDecodifica + nome + "\n\n");
    EXPECT_EQ(e.r.out, dialogo::avvio_decodifica() + righe({" Cerco " + nome, " Apertura riuscita"}));
    const std::string err = "At line 254 of file glificatore file: \"" + nome + ".x2345\"\n" +
                            kTraceback + "Quernal runtime error: " + e2e::os_text(ENAMETOOLONG) +
                            "\n";
    EXPECT_EQ(e2e::with_platform_text(e.r.err, err), err);
    EXPECT_EQ(e.r.status, 2);
    EXPECT_EQ(e.nested.size(), 1u);
  }
}

// Short names in a deep project tree, whose full paths pass 260 characters:
// the program runs in a folder some 170 characters deep (a current folder
// itself stays under the limit on Windows) and finds, reads and writes files
// two long folders further down, reached also through "..".
TEST(LongNames, ShortNamesWhoseFullPathsPass260Characters) {
  std::filesystem::path corrente;
  for (int i = 0; i < 3; ++i)
    corrente /= "cartella-di-progetto-con-un-nome-lungo-numero-" + std::to_string(i);
  const std::string sotto = "sottocartella-con-un-nome-lungo-quanto-basta-per-i-260-caratteri";
  const std::string dentro = sotto + "/" + sotto + "-bis";
  const std::string abc = "abc";
  std::filesystem::path folder;
  e2e::Setup setup = dialogo::con({}, dialogo::kManualeCodifica + dentro + "/dati.bin\n\n");
  setup.keep_folder = true;
  setup.prepare = [&](const std::filesystem::path& f) {
    folder = f;
    std::filesystem::create_directories(f / corrente / dentro);
    std::ofstream(f / corrente / dentro / "dati.bin", std::ios::binary) << abc;
    std::ofstream(f / corrente / dentro / "pagina.txt", std::ios::binary) << dialogo::glifi(abc);
  };
  const auto in_profondita = [&corrente] {
    if (chdir(corrente.c_str()) != 0) _exit(126);
    e2e::exec_program("glificatore");
  };
  const e2e::Outcome codifica = e2e::run_in_child(in_profondita, setup);
  const std::string nome_dati = dentro + "/dati.bin";
  EXPECT_EQ(codifica.out,
            dialogo::avvio_codifica() +
                righe({" Cerco " + nome_dati, " Apertura riuscita", " Ha letto  3  caratteri.",
                       " Chiusura riuscita di " + nome_dati + ".txt"}) +
                dialogo::kFine);
  EXPECT_EQ(codifica.status, 0);
  EXPECT_EQ(leggi(folder / corrente / dentro / "dati.bin.txt"), dialogo::glifi(abc));
  std::filesystem::remove_all(folder);

  const std::string nome = sotto + "/../" + dentro + "/./pagina.txt";
  setup.stdin_bytes = dialogo::kManualeDecodifica + nome + "\n\n";
  const e2e::Outcome decodifica = e2e::run_in_child(in_profondita, setup);
  EXPECT_EQ(decodifica.out,
            dialogo::avvio_decodifica() +
                righe({" Cerco " + nome, " Apertura riuscita", " Ha letto  18  caratteri.",
                       " Chiusura riuscita file con estensione .x2345"}) +
                dialogo::kFine);
  EXPECT_EQ(decodifica.status, 0);
  EXPECT_EQ(leggi(folder / corrente / dentro / "pagina.txt.x2345"), abc);
  std::filesystem::remove_all(folder);
}

// A typed name keeps the first 256 bytes of its line: longer names are looked
// for cut, and not found.
TEST(LongNames, ATypedNameKeepsItsFirst256Bytes) {
  for (const std::size_t length : {259u, 260u, 4096u}) {
    SCOPED_TRACE(length);
    const std::string nome = percorso(length);
    const std::string tagliato = nome.substr(0, 256);
    const Esito e = run_with(nome, "abc", dialogo::kManualeCodifica + nome + "\n\n\n");
    EXPECT_EQ(e.r.out, dialogo::avvio_codifica() +
                           righe({" Cerco " + tagliato, " Non trovo " + tagliato,
                                  " ...altro tentativo..."}) +
                           dialogo::kFine);
    EXPECT_EQ(e.r.err, "");
    EXPECT_EQ(e.r.status, 0);
    // A single name of more than 255 bytes cannot be made to stand there.
    EXPECT_EQ(e.nested.size(), length - kCartella.size() - 1 <= 255 ? 1u : 0u);
  }
}

}  // namespace
