// Round trips through glificatore: encode with one pilot file, decode the
// results with the other, and get the same bytes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

// Sizes around the 16384-byte buffers: the source read (1 byte a record), the
// target write (2 bytes a record, so 8192 records), the decoded write.
const std::vector<std::size_t> kSizes = {0,    1,     35,    36,    37,    8191, 8192,
                                         8193, 16383, 16384, 16385, 32768, 32769};

// One run encodes the whole batch and a second decodes what the first wrote. Both transcripts are
// compared whole, so each loop must extend the pilot file and the expected text in the same order.
TEST(AndataRitorno, SizesAroundTheBufferBoundary) {
  e2e::Setup andata;
  andata.files["glificatoreini.txt"] = "1\n";
  // The 1 takes glificatoreini.txt, the 5 declines manual work because it is not 0, and the empty
  // line is the Enter at the end.
  andata.stdin_bytes = "1\n5\n\n";
  std::string attesi =
      righe({" Digita 1 per usare glificatoreini.txt", " Digita 0 per operare COMUNQUE manualmente",
             " Pilotato dal file glificatoreini.txt"});
  for (std::size_t n : kSizes) {
    const std::string nome = "f" + std::to_string(n) + ".bin";
    // These bytes stay in andata.files as the reference for both later checks, the glyph text and
    // the decoded file.
    andata.files[nome] = dialogo::casuali(n, static_cast<std::uint32_t>(n));
    andata.files["glificatoreini.txt"] += "\"" + nome + "\"\n";
    attesi += righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + nome,
                     " Apertura riuscita", " Ha letto  " + std::to_string(n) + "  caratteri.",
                     " Chiusura riuscita di " + nome + ".txt"});
  }
  const e2e::Outcome codificato = e2e::run_program("glificatore", andata);
  EXPECT_EQ(codificato.out, attesi + dialogo::kFine);
  EXPECT_EQ(codificato.err, "");
  EXPECT_EQ(codificato.status, 0);

  e2e::Setup ritorno;
  ritorno.files["glificatoreinu.txt"] = "0\n";
  // This run has no glificatoreini.txt, so the question about it is not expected and a single
  // answer precedes the final Enter.
  ritorno.stdin_bytes = "5\n\n";
  attesi = righe(
      {" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});
  for (std::size_t n : kSizes) {
    const std::string nome = "f" + std::to_string(n) + ".bin";
    const std::string& testo = codificato.files.at(nome + ".txt");
    // A round trip alone would also pass if encoder and decoder shared a matching mistake, so the
    // text itself is compared too.
    EXPECT_EQ(testo, dialogo::glifi(andata.files[nome])) << nome;
    ritorno.files[nome + ".txt"] = testo;
    // For size 35 this adds "f35.bin.txt" ".bin", and the decoded file is f35.bin.txt.bin2345:
    // input name, given extension, then 2345 for the first section.
    ritorno.files["glificatoreinu.txt"] += "\"" + nome + ".txt\" \".bin\"\n";
    // The count is of glyph text bytes read, not of the source bytes they decode to.
    attesi +=
        righe({" Digita il nome del file da decodificare", " Cerco " + nome + ".txt",
               " Apertura riuscita", " Ha letto  " + std::to_string(testo.size()) + "  caratteri.",
               " Chiusura riuscita file con estensione .bin2345"});
  }
  const e2e::Outcome decodificato = e2e::run_program("glificatore", ritorno);
  EXPECT_EQ(decodificato.out, attesi + dialogo::kFine);
  EXPECT_EQ(decodificato.err, "");
  EXPECT_EQ(decodificato.status, 0);
  for (std::size_t n : kSizes) {
    const std::string nome = "f" + std::to_string(n) + ".bin";
    EXPECT_EQ(decodificato.files.at(nome + ".txt.bin2345"), andata.files[nome]) << nome;
  }
}

TEST(AndataRitorno, SeveralMegabytes) {
  // 6291456 bytes, which is 384 full buffers of 16384.
  const std::size_t n = 6u << 20;
  const std::string sorgente = dialogo::casuali(n, 2026);

  e2e::Setup andata;
  andata.files["grande.bin"] = sorgente;
  andata.stdin_bytes = dialogo::kManualeCodifica + "grande.bin\n\n";
  const e2e::Outcome codificato = e2e::run_program("glificatore", andata);
  EXPECT_EQ(codificato.out, dialogo::avvio_codifica() +
                                righe({" Cerco grande.bin", " Apertura riuscita",
                                       " Ha letto  " + std::to_string(n) + "  caratteri.",
                                       " Chiusura riuscita di grande.bin.txt"}) +
                                dialogo::kFine);
  const std::string& testo = codificato.files.at("grande.bin.txt");
  // A wrong length ends the test before the second run, and comparing sizes keeps the failure
  // message short.
  ASSERT_EQ(testo.size(), dialogo::lunghezza_glifi(n));

  e2e::Setup ritorno;
  ritorno.files["grande.bin.txt"] = testo;
  ritorno.stdin_bytes = dialogo::kManualeDecodifica + "grande.bin.txt\n\n";
  const e2e::Outcome decodificato = e2e::run_program("glificatore", ritorno);
  EXPECT_EQ(decodificato.out,
            dialogo::avvio_decodifica() +
                righe({" Cerco grande.bin.txt", " Apertura riuscita",
                       " Ha letto  " + std::to_string(testo.size()) + "  caratteri.",
                       " Chiusura riuscita file con estensione .x2345"}) +
                dialogo::kFine);
  EXPECT_EQ(decodificato.status, 0);
  // EXPECT_EQ would put both multi-megabyte strings into the failure message, so the comparison is
  // reduced to a bool.
  EXPECT_TRUE(decodificato.files.at("grande.bin.txt.x2345") == sorgente)
      << "the decoded bytes differ from the source";
}

}  // namespace
