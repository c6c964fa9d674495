// The encoder and the decoder, which move the bytes a block at a time,
// against a model that does what they did one record at a time: the same
// console lines, files, diagnostics, exit status and platform calls, on
// random inputs, with a platform call refused at every call number of
// positioned writes, positioned reads, opens and closes. Every case runs
// once on each path this processor runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "glificatore/avviso_lettura.h"
#include "glificatore/cerca_nome.h"
#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "percorsi_di_prova.h"
#include "run_program.h"
#include "support/files.h"
#include "support/line_out.h"
#include "support/os/fault_seam.h"

namespace {

namespace fault = support::os::fault;
using fault::Call;

// The model: the encoder and the decoder as one record transfer per byte.
namespace modello {

// Diagnostics name these source lines, and standard error is compared as text, so every number
// given to at() below must agree with the one the block code uses for the same step.
constexpr support::SourceUnit at{"glificatore"};
constexpr support::Unit kIngresso{12};
constexpr support::Unit kUscita{13};

// Every record goes through its own call here, which keeps the order of reads, writes and messages
// plain to see. That order is what the block encoder has to reproduce, even when a call is refused
// halfway.
void codifica(std::string_view nome_dato) {
  constexpr glificatore::LuoghiRicerca luoghi{at(145), at(149), at(153), at(192), at(193)};
  support::Text<256> trovato;
  // With no file found the function leaves before any open, so no target is created or replaced.
  if (!glificatore::cerca_nome(luoghi, "Digita il nome del file da trasformare in esadecimale",
                               nome_dato, trovato))
    return;
  const std::string_view nome = trovato.trimmed();
  support::write_list(at(157), "Apertura riuscita");
  support::open(at(159), kIngresso, nome,
                {support::OpenStatus::old, support::Action::read, true, 1});
  // The target is written in two-byte records: a glyph pair, a line end or a piece of the frame
  // takes one record each, and record r starts at byte 2 * (r - 1).
  support::open(at(161), kUscita, std::string(nome) + ".txt",
                {support::OpenStatus::replace, support::Action::write, true, 2});
  support::Status stato;
  // The opening "<!--" CR LF takes records 1 to 3, six bytes in all.
  support::write_record(at(162), kUscita, 1, "<!", stato);
  support::write_record(at(163), kUscita, 2, "--", stato);
  support::write_record(at(164), kUscita, 3, "\r\n", stato);
  // Holds the number of the last record written, so it is raised before each write; the first pair
  // goes to record 4.
  std::int64_t record = 3;
  std::int32_t coppie = 0;
  bool fallita = false;
  support::Text<1> byte;
  std::int64_t letto = 1;
  // The number of the source byte being read, from 1. When a read fails it is one past the last
  // byte obtained, hence the letto - 1 in the messages after the loop, while a failed pair write
  // reports letto itself.
  for (;; ++letto) {
    support::read_record(at(167), kIngresso, letto, byte, stato);
    // The end of the source and a refused read both leave the loop here, and both print the count;
    // the status is passed on so that a refusal can be told as well.
    if (!stato.ok()) {
      support::write_list(at(169), "Ha letto ", letto - 1, " caratteri.");
      glificatore::avvisa_se_rifiutato(at(170), nome, stato);
      break;
    }
    // Taken as unsigned, or bytes from 0x80 up could be negative and give wrong halves. For 0x7A
    // the halves 7 and 10 become 0xC7 and 0xCA.
    const auto b = static_cast<unsigned char>(byte[0]);
    const char coppia[2] = {static_cast<char>(0xC0 + b / 16), static_cast<char>(0xC0 + b % 16)};
    ++record;
    // The array has no terminating zero, so its length of 2 is given explicitly.
    support::write_record(at(172), kUscita, record, {coppia, 2}, stato);
    if (!stato.ok()) {
      support::write_list(at(174), "Errore scrittura a ", record, " avendo letto ", letto);
      fallita = true;
      break;
    }
    // A line end follows each 36th pair at once, without waiting for a 37th. A 36-byte source
    // fills records 4 to 39 with pairs and 40 with CR LF; the closing then adds its own CR LF,
    // which makes an empty line.
    if (++coppie >= 36) {
      coppie = 0;
      ++record;
      support::write_record(at(178), kUscita, record, "\r\n", stato);
      if (!stato.ok()) {
        support::write_list(at(180), "Errore scrittura a ", record, " avendo letto ", letto);
        fallita = true;
        break;
      }
    }
  }
  support::close(at(184), kIngresso);
  // A refused hand-over during the closing is told, unless a failed write
  // already was.
  bool detto = fallita;
  // Written even after a failed write, since a later record may still cause a platform call that
  // the block encoder has to make too. The three pieces are "\r\n", "--" and "> ", two bytes each.
  const char* const chiusura[] = {"\r\n", "--", "> "};
  for (int i = 0; i < 3; ++i) {
    support::write_record(at(185 + i), kUscita, ++record, chiusura[i], stato);
    // Only the first failure gets a line: once detto is set, refusals of the remaining closing
    // records stay silent.
    if (!stato.ok() && !detto) {
      support::write_list(at(185 + i), "Errore scrittura a ", record, " avendo letto ", letto - 1);
      detto = true;
    }
  }
  support::close(at(188), kUscita);
  // Printed on every path that got past the opens, including those that reported a write error.
  support::write_list(at(189), "Chiusura riuscita di ", nome, ".txt");
}

// Opens the first output and each one after a separator. The caller passes the location because
// the two opens report different source lines. The name is built by joining, as in "dati.txt" +
// ".x" + "2345", and an existing file of that name is replaced.
void apri_uscita(support::Loc at, std::string_view nome, std::string_view estensione,
                 const support::Text<4>& suffisso) {
  support::open(at, kUscita,
                std::string(nome) + std::string(estensione) + std::string(suffisso.view()),
                {support::OpenStatus::replace, support::Action::write, true, 1});
}

void decodifica(std::string_view nome_dato, std::string_view estensione) {
  constexpr glificatore::LuoghiRicerca luoghi{at(234), at(238), at(242), at(293), at(294)};
  support::Text<256> trovato;
  if (!glificatore::cerca_nome(luoghi, "Digita il nome del file da decodificare", nome_dato,
                               trovato))
    return;
  const std::string_view nome = trovato.trimmed();
  support::write_list(at(246), "Apertura riuscita");
  // Changes sign at each digit: negative means a high half is waiting in alta for its low half. It
  // starts positive, so the first digit is a high one.
  std::int32_t fase = 1;
  std::int32_t alta = 0;
  std::int64_t scritti = 0;
  // The number in the output's name. The suffix has room for four characters, which is why 9999 is
  // the last value that can be used.
  std::int32_t sezione = 2345;
  support::Text<4> suffisso;
  support::convert_i4(suffisso, sezione);
  support::open(at(252), kIngresso, nome,
                {support::OpenStatus::old, support::Action::read, true, 1});
  apri_uscita(at(254), nome, estensione, suffisso);
  support::Status stato;
  support::Text<1> byte;
  std::int64_t letto = 1;
  for (;; ++letto) {
    support::read_record(at(257), kIngresso, letto, byte, stato);
    if (!stato.ok()) {
      support::write_list(at(259), "Ha letto ", letto - 1, " caratteri.");
      glificatore::avvisa_se_rifiutato(at(260), nome, stato);
      break;
    }
    const unsigned k = static_cast<unsigned char>(byte[0]);
    // Bytes that are neither digits nor 0xD0 match no branch and are skipped. This lets the
    // decoder read the encoder's text with its "<!--", line ends and "-->" in place, and a pair
    // may have such bytes between its halves.
    if (k >= 0xC0 && k <= 0xCF) {
      const auto cifra = static_cast<std::int32_t>(k - 0xC0);
      fase = -fase;
      if (fase < 0) {
        alta = cifra;
        continue;
      }
      // 0xC4 then 0xC1 gives 16 * 4 + 1 = 65, the letter A.
      const char uscita = static_cast<char>(16 * alta + cifra);
      ++scritti;
      support::write_record(at(267), kUscita, scritti, {&uscita, 1}, stato);
      if (!stato.ok()) {
        support::write_list(at(269), "Errore scrittura al carattere ", scritti);
        // Ends the decoding without the "Ha letto" line, which belongs to the end of the input and
        // to the stop at the counter's limit.
        break;
      }
    } else if (k == 0xD0) {
      // The current output is closed before the counter is tested, so the last file is complete
      // even when no further one may be opened. A separator leaves fase and alta alone: a high
      // digit before it joins the low digit after it, and the byte goes to the new file.
      support::close(at(277), kUscita);
      ++sezione;
      // suffisso is converted only after this test, so on the stop it still holds 9999 and the
      // closing line names the last file really opened.
      if (sezione > 9999) {
        support::write_list(at(279),
                            "Troppi file: il contatore supera 9999, decodifica interrotta");
        support::write_list(at(280), "Ha letto ", letto, " caratteri.");
        break;
      }
      support::write_list(at(281), "Apre il file ", sezione);
      support::convert_i4(suffisso, sezione);
      apri_uscita(at(283), nome, estensione, suffisso);
      // Record numbers start again at 1 in each output; carried over, they would place the new
      // file's first byte past its start.
      scritti = 0;
    }
  }
  support::close(at(288), kIngresso);
  support::close(at(289), kUscita);
  support::write_list(at(290), "Chiusura riuscita file con estensione ", estensione,
                      suffisso.view());
}

}  // namespace modello

// Runs one conversion in a child with the plan armed, then leaves the counts
// of the platform calls it made in the file "chiamate".
e2e::Outcome esegui(const std::function<void()>& conversione, const std::string& nome,
                    const std::string& byte, const fault::Plan& piano) {
  e2e::Setup setup;
  setup.files[nome] = byte;
  return e2e::run_in_child(
      [&] {
        // Armed inside the child, so the plan and the counts belong to this one conversion and
        // cannot leak into the next.
        fault::arm(piano);
        conversione();
        std::ofstream chiamate("chiamate");
        for (const Call c : {Call::read_at, Call::write_at, Call::open, Call::close})
          chiamate << fault::name(c) << " " << fault::calls(c) << "\n";
      },
      setup);
}

// Needs a run that got as far as writing "chiamate", since at() throws when the file is missing. A
// kind not listed there counts as 0.
std::uint64_t conteggio(const e2e::Outcome& esito, Call tipo) {
  std::istringstream in(esito.files.at("chiamate"));
  std::string nome;
  std::uint64_t n = 0;
  while (in >> nome >> n)
    if (nome == fault::name(tipo)) return n;
  return 0;
}

// Runs the block conversion and the model on the same input, clean and then
// with each call number of each kind refused, and compares everything.
void confronta(const std::function<void()>& blocchi, const std::function<void()>& per_byte,
               const std::string& nome, const std::string& byte) {
  const e2e::Outcome pulito = esegui(per_byte, nome, byte, {});
  // The counts below are read from this run, so it has to succeed first. A failed ASSERT returns
  // only from this function, which is why the tests check HasFailure after each call.
  ASSERT_EQ(pulito.status, 0) << pulito.err;
  for (const Call tipo : {Call::write_at, Call::read_at, Call::open, Call::close}) {
    const std::uint64_t chiamate = conteggio(pulito, tipo);
    // Number 0 stands for no refusal at all, and chiamate + 1 lies past the last call of the clean
    // run, so a conversion that makes one call too many is caught there. If the model makes 3
    // writes, n runs from 0 to 4.
    for (std::uint64_t n = 0; n <= chiamate + 1; ++n) {
      SCOPED_TRACE(std::string(fault::name(tipo)) + " call " + std::to_string(n) + " refused");
      const fault::Plan piano{n == 0 ? std::nullopt : std::optional(tipo), n, EIO, false};
      const e2e::Outcome atteso = esegui(per_byte, nome, byte, piano);
      const e2e::Outcome visto = esegui(blocchi, nome, byte, piano);
      EXPECT_EQ(visto.out, atteso.out);
      EXPECT_EQ(visto.err, atteso.err);
      EXPECT_EQ(visto.status, atteso.status);
      // The files include "chiamate", so this also requires the same number of platform calls of
      // each kind, beyond the same output bytes.
      EXPECT_EQ(visto.files, atteso.files);
      // Stops at the first difference; one fault would otherwise be reported again for nearly
      // every call number.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Draws int values because the standard distribution does not accept char as its type. With the
// generator's fixed seed, a failing input comes back on the next run.
std::string casuali(std::mt19937& random, std::size_t n) {
  std::string s(n, '\0');
  std::uniform_int_distribution<int> byte(0, 255);
  for (char& c : s) c = static_cast<char>(byte(random));
  return s;
}

// The path under test runs in the children too, which are forks.
class CodecBlocks : public ::testing::TestWithParam<const glificatore::Percorso*> {
 protected:
  percorsi_di_prova::PercorsoImposto percorso_{GetParam()};
};
QF_ONCE_PER_PATH(CodecBlocks);

TEST_P(CodecBlocks, EncoderDoesWhatTheByteByByteEncoderDid) {
  std::mt19937 random(3);
  // Lengths around the line and the buffers.
  const struct {
    std::size_t lunghezza;
  } casi[] = {
      {0},  {35},   {7968},  // the closing hands the first buffer over
      {36}, {8191}, {16385}, {20000}, {20001}, {30000}, {40000},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(std::to_string(c.lunghezza) + " bytes");
    const std::string sorgente = casuali(random, c.lunghezza);
    confronta([&] { glificatore::codifica("dati.bin"); }, [&] { modello::codifica("dati.bin"); },
              "dati.bin", sorgente);
    if (HasFailure()) return;
  }
}

// Glyph text with separators, odd runs of digits, line ends and other bytes.
std::string testo_casuale(std::mt19937& random, std::size_t n, int separatori) {
  // Each step draws from 0 to 9999: below separatori gives a separator, up to 799 some other byte,
  // up to 999 a line end, and the rest, about nine in ten, a digit. separatori has to stay below
  // 800, or the branch for other bytes is never reached. A line end adds two bytes, so the text
  // may be one byte longer than n.
  std::string s;
  std::uniform_int_distribution<int> scelta(0, 9999), cifra(0xC0, 0xCF), altro(0, 255);
  while (s.size() < n) {
    const int x = scelta(random);
    if (x < separatori) {
      s += '\xD0';
    } else if (x < 800) {
      const auto b = static_cast<char>(altro(random));
      s += b == '\xD0' ? '\xD1' : b;  // separators only where asked for
    } else if (x < 1000) {
      s += "\r\n";
    } else {
      s += static_cast<char>(cifra(random));
    }
  }
  return s;
}

TEST_P(CodecBlocks, DecoderDoesWhatTheByteByByteDecoderDid) {
  std::mt19937 random(4);
  const struct {
    std::size_t lunghezza;
    int separatori;  // in ten thousand bytes, about
  } casi[] = {
      {0, 0}, {1, 0}, {50, 500}, {17000, 0}, {20000, 5}, {90000, 0}, {90000, 4},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(std::to_string(c.lunghezza) + " bytes");
    const std::string testo = testo_casuale(random, c.lunghezza, c.separatori);
    confronta([&] { glificatore::decodifica("dati.txt", ".x"); },
              [&] { modello::decodifica("dati.txt", ".x"); }, "dati.txt", testo);
    if (HasFailure()) return;
  }
}

// Past the 7655th output file the decoder stops at the separator that would
// open one more.
TEST_P(CodecBlocks, DecoderStopsAtTheSeparatorPastTheLastCounter) {
  std::string testo;
  for (int i = 0; i < 7660; ++i) testo += "\xC4\xC1\xD0";
  const e2e::Outcome atteso =
      esegui([] { modello::decodifica("dati.txt", ".x"); }, "dati.txt", testo, {});
  const e2e::Outcome visto =
      esegui([] { glificatore::decodifica("dati.txt", ".x"); }, "dati.txt", testo, {});
  EXPECT_NE(atteso.out.find("Troppi file"), std::string::npos);
  EXPECT_EQ(visto.out, atteso.out);
  EXPECT_EQ(visto.files, atteso.files);
}

}  // namespace
