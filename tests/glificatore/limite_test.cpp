// A file longer than the codec's record bound is converted up to the bound,
// and the user is told so instead of the output passing for the whole file.
// The bound is lowered here so that the case runs on a small file.
#include <gtest/gtest.h>

#include <string>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "run_program.h"

namespace {

e2e::Setup con_file(const std::string& nome, const std::string& byte) {
  e2e::Setup setup;
  setup.files[nome] = byte;
  return setup;
}

TEST(LimiteRecord, EncoderWarnsWhenTheSourceIsLongerThanTheBound) {
  const struct {
    const char* perche;
    std::string sorgente;
    bool avviso;
  } casi[] = {
      {"exactly the bound: nothing left out", "abcd", false},
      {"one byte more: the rest is left out", "abcde", true},
  };
  for (const auto& c : casi) {
    const auto esito = e2e::run_in_child([] { glificatore::codifica("dati.bin", 4); },
                                         con_file("dati.bin", c.sorgente));
    const std::string avviso =
        c.avviso ? " Attenzione: letti solo i primi  4  caratteri, il resto del file non e' "
                   "convertito.\r\n"
                 : "";
    EXPECT_EQ(esito.out, " Digita il nome del file da trasformare in esadecimale\r\n"
                         " Cerco dati.bin\r\n"
                         " Apertura riuscita\r\n" +
                             avviso + " Chiusura riuscita di dati.bin.txt\r\n")
        << c.perche;
    EXPECT_EQ(esito.files.at("dati.bin.txt"),
              "<!--\r\n\xC6\xC1\xC6\xC2\xC6\xC3\xC6\xC4\r\n--> ")
        << c.perche;
    EXPECT_EQ(esito.status, 0);
  }
}

TEST(LimiteRecord, DecoderWarnsWhenTheInputIsLongerThanTheBound) {
  const auto esito = e2e::run_in_child([] { glificatore::decodifica("dati.txt", ".x", 4); },
                                       con_file("dati.txt", "\xC6\xC1\xC6\xC2\xC6\xC3"));
  EXPECT_EQ(esito.out, " Digita il nome del file da decodificare\r\n"
                       " Cerco dati.txt\r\n"
                       " Apertura riuscita\r\n"
                       " Attenzione: letti solo i primi  4  caratteri, il resto del file non e' "
                       "convertito.\r\n"
                       " Chiusura riuscita file con estensione .x2345\r\n");
  EXPECT_EQ(esito.files.at("dati.txt.x2345"), "ab");
  EXPECT_EQ(esito.status, 0);
}

}  // namespace
