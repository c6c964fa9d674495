// The codec's block kernels, every path this processor runs (vector and
// portable), against a model that works one byte at a time the plain way:
// random inputs of every length, with every kind of byte in the decoder's
// input, separators anywhere and a digit waiting or not at the start.
#include "glificatore/glifi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "glificatore/percorsi.h"
#include "percorsi_di_prova.h"
#include "run_program.h"

namespace {

using glificatore::Coppia;

// The model: each byte its two glyph digits, a line end after every 36th.
std::string modello_righe(const std::vector<unsigned char>& sorgente) {
  std::string testo;
  for (std::size_t i = 0; i < sorgente.size(); ++i) {
    testo += static_cast<char>(0xC0 + sorgente[i] / 16);
    testo += static_cast<char>(0xC0 + sorgente[i] % 16);
    if ((i + 1) % 36 == 0) testo += "\r\n";
  }
  return testo;
}

// The model: a phase that flips at every digit, a byte at every second one.
std::string modello_cifre(const std::vector<unsigned char>& testo, Coppia& coppia) {
  std::string uscita;
  for (const unsigned char k : testo) {
    if (k < 0xC0 || k > 0xCF) continue;
    if (!coppia.attesa) {
      coppia.alta = k - 0xC0u;
    } else {
      uscita += static_cast<char>(16 * coppia.alta + (k - 0xC0u));
    }
    coppia.attesa = !coppia.attesa;
  }
  return uscita;
}

// The paths this processor runs, the portable one among them.
std::vector<glificatore::Percorso> disponibili() {
  std::vector<glificatore::Percorso> percorsi;
  for (const auto* p : percorsi_di_prova::che_girano()) percorsi.push_back(*p);
  return percorsi;
}

std::vector<unsigned char> casuali(std::mt19937& random, std::size_t n, int min, int max) {
  std::uniform_int_distribution<int> byte(min, max);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(byte(random));
  return v;
}

TEST(Glifi, LinesMatchTheModelOnEveryPath) {
  std::mt19937 random(1);
  for (const std::size_t righe : {0u, 1u, 2u, 7u, 128u, 455u}) {
    const auto sorgente = casuali(random, righe * 36, 0, 255);
    const std::string atteso = modello_righe(sorgente);
    for (const auto& percorso : disponibili()) {
      SCOPED_TRACE(std::to_string(righe) + " lines, " + std::string(percorso.name));
      // Exactly the room the lines take, so that a sanitizer build sees any
      // write past it.
      std::vector<char> testo(righe * glificatore::kRigaGlifi);
      percorso.righe(testo.data(), sorgente.data(), righe);
      EXPECT_EQ(std::string(testo.begin(), testo.end()), atteso);
    }
  }
}

TEST(Glifi, EveryByteValueHasItsPair) {
  std::vector<unsigned char> tutti(256);
  for (unsigned b = 0; b < 256; ++b) tutti[b] = static_cast<unsigned char>(b);
  std::string coppie(512, '?');
  glificatore::codifica_coppie(coppie.data(), tutti.data(), tutti.size());
  std::string atteso = modello_righe(tutti);
  std::erase(atteso, '\r');
  std::erase(atteso, '\n');
  EXPECT_EQ(coppie, atteso);
}

// The encoder fills rooms of records that the file layer hands out, which
// cut the lines anywhere: between two pairs, just before a line end, just
// after one. Rooms of random sizes, and of a line less one record, a line
// and one more, must join into the model's text.
TEST(Glifi, RecordsInRoomsOfAnySizeMatchTheModel) {
  const std::uint32_t seed = 20261218;
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> ampiezza(1, 700);
  for (int prova = 0; prova < 400; ++prova) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", trial " << prova);
    const std::size_t n = prova < 40 ? static_cast<std::size_t>(prova) : ampiezza(random) * 7;
    const auto sorgente = casuali(random, n, 0, 255);
    const std::string atteso = modello_righe(sorgente);
    std::string testo(atteso.size(), '?');
    std::size_t record = 0;
    std::size_t letti = 0;
    std::size_t posto = 0;
    while (2 * record < testo.size()) {
      const std::size_t scelte[] = {ampiezza(random), 36, 37, 38, 8192};
      const std::size_t stanza = std::min(scelte[prova % 5], testo.size() / 2 - record);
      letti += glificatore::codifica_record(testo.data() + 2 * record, stanza,
                                            sorgente.data() + letti, posto);
      record += stanza;
    }
    ASSERT_EQ(testo, atteso);
    EXPECT_EQ(letti, n);
    EXPECT_EQ(posto, n % 36);
  }
}

// The kinds of input the decoder meets: the encoder's lines, digits among
// other bytes, bytes just outside the digits, anything, with or without
// separators, at lengths around the vector steps and past the pieces the
// vector paths squeeze at a time. Every path against the model, from the
// same start (a digit waiting or not), with exactly the room it asks for, so
// that a sanitizer build sees any write past it.
TEST(Glifi, DigitsMatchTheModelOnEveryPath) {
  const std::uint32_t seed = 2;
  std::mt19937 random(seed);
  const struct {
    const char* perche;
    int min, max;
    bool separatori;
  } alfabeti[] = {
      {"digits only", 0xC0, 0xCF, false},
      {"digits and their neighbours", 0xBE, 0xD1, false},
      {"anything but a separator", 0, 255, false},
      {"digits and a separator now and then", 0xC0, 0xD0, true},
      {"anything", 0, 255, true},
  };
  std::uniform_int_distribution<int> lunghezza(0, 200);
  for (int prova = 0; prova < 4000; ++prova) {
    const auto& alfabeto = alfabeti[prova % 5];
    std::size_t n = static_cast<std::size_t>(lunghezza(random));
    if (prova % 100 == 0) n = 16384;
    if (prova % 100 == 50) n = 2047 + static_cast<std::size_t>(prova / 100 % 4);
    std::vector<unsigned char> testo = casuali(random, n, alfabeto.min, alfabeto.max);
    if (prova % 7 == 0) {
      // The encoder's own text, cut anywhere.
      const std::string righe = modello_righe(casuali(random, n / 2 + 40, 0, 255));
      testo.assign(righe.begin() + static_cast<std::ptrdiff_t>(prova % 5),
                   righe.begin() + static_cast<std::ptrdiff_t>(prova % 5 + n));
    }
    if (!alfabeto.separatori) {
      std::replace(testo.begin(), testo.end(), static_cast<unsigned char>(0xD0),
                   static_cast<unsigned char>(0xD1));
    } else if (n > 0 && prova % 3 == 0) {
      testo[static_cast<std::size_t>(prova) % n] = 0xD0;
    }
    const auto separatore = std::find(testo.begin(), testo.end(), 0xD0);
    const auto letti = static_cast<std::size_t>(separatore - testo.begin());
    const Coppia inizio{prova % 2 == 1, static_cast<unsigned>(prova % 16)};
    Coppia attesa = inizio;
    const std::string atteso = modello_cifre({testo.begin(), separatore}, attesa);
    for (const auto& percorso : disponibili()) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", trial " << prova << ": " << alfabeto.perche << ", " << n
                   << " bytes" << (inizio.attesa ? ", a digit waiting, " : ", ") << percorso.name);
      Coppia coppia = inizio;
      std::vector<char> uscita(n / 2 + 2);
      const glificatore::Tratto fatto = percorso.tratto(uscita.data(), testo.data(), n, coppia);
      ASSERT_EQ(fatto.letti, letti);
      ASSERT_EQ(std::string(uscita.data(), fatto.scritti), atteso);
      ASSERT_EQ(coppia.attesa, attesa.attesa);
      if (coppia.attesa) {
        ASSERT_EQ(coppia.alta, attesa.alta);
      }
    }
  }
}

// The encoder's lines with one byte spoiled, at every place of a line: a
// digit turned into a byte just outside the digits, a separator or a line
// feed, a line end turned into a digit, a byte dropped. Paths that take
// whole lines at a time must notice each, from either start, and stop at a
// separator wherever it stands in the line.
TEST(Glifi, SpoiledLinesMatchTheModelOnEveryPath) {
  const std::uint32_t seed = 11;
  std::mt19937 random(seed);
  const std::string righe = modello_righe(casuali(random, 4 * 36, 0, 255));
  constexpr std::size_t kRiga = 74;
  const unsigned char guasti[] = {0xBF, 0xD0, 0xD1, '\n', 0xC5};
  for (std::size_t posto = 0; posto < kRiga; ++posto) {
    for (const int guasto : {0, 1, 2, 3, 4, 5}) {
      // The second line spoiled; the first and the last two whole.
      std::vector<unsigned char> testo(righe.begin(), righe.end());
      if (guasto == 5)
        testo.erase(testo.begin() + static_cast<std::ptrdiff_t>(kRiga + posto));
      else
        testo[kRiga + posto] = guasti[guasto];
      const auto separatore = std::find(testo.begin(), testo.end(), 0xD0);
      for (const bool attesa_iniziale : {false, true}) {
        Coppia attesa{attesa_iniziale, 9};
        const std::string atteso = modello_cifre({testo.begin(), separatore}, attesa);
        for (const auto& percorso : disponibili()) {
          SCOPED_TRACE(testing::Message()
                       << "seed " << seed << ", place " << posto << ", spoiler " << guasto
                       << (attesa_iniziale ? ", a digit waiting, " : ", ") << percorso.name);
          Coppia coppia{attesa_iniziale, 9};
          std::vector<char> uscita(testo.size() / 2 + 2);
          const glificatore::Tratto fatto =
              percorso.tratto(uscita.data(), testo.data(), testo.size(), coppia);
          ASSERT_EQ(fatto.letti, static_cast<std::size_t>(separatore - testo.begin()));
          ASSERT_EQ(std::string(uscita.data(), fatto.scritti), atteso);
          ASSERT_EQ(coppia.attesa, attesa.attesa);
          if (coppia.attesa) {
            ASSERT_EQ(coppia.alta, attesa.alta);
          }
        }
      }
    }
  }
}

// Every path stops at the first 0xD0 wherever it stands against the vector
// steps, and only at 0xD0 (its neighbours 0xCF and 0xD1 are not one).
TEST(Glifi, SeparatorIsFoundWhereverItStandsOnEveryPath) {
  std::mt19937 random(7);
  for (const std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 130u}) {
    for (std::size_t posto = 0; posto <= n; ++posto) {
      std::vector<unsigned char> testo = casuali(random, n, 0xCF, 0xD1);
      std::replace(testo.begin(), testo.end(), static_cast<unsigned char>(0xD0),
                   static_cast<unsigned char>(0xD1));
      if (posto < n) testo[posto] = 0xD0;
      if (posto + 1 < n) testo[n - 1] = 0xD0;  // a later one must not be taken
      for (const auto& percorso : disponibili()) {
        SCOPED_TRACE(testing::Message()
                     << n << " bytes, separator at " << posto << ", " << percorso.name);
        Coppia coppia;
        std::vector<char> uscita(n / 2 + 2);
        EXPECT_EQ(percorso.tratto(uscita.data(), testo.data(), n, coppia).letti, posto);
      }
    }
  }
}

// The codec takes the first path the processor runs: the portable one, last,
// is there for every processor.
TEST(Glifi, PathsEndWithThePortableOne) {
  const auto percorsi = glificatore::percorsi();
  ASSERT_FALSE(percorsi.empty());
  EXPECT_EQ(percorsi.back().name, "portable");
  EXPECT_EQ(percorsi.back().needs, 0U);
  EXPECT_TRUE(percorsi.back().runs_on(0));
}

// Every feature set, this processor's among them.
std::vector<glificatore::Features> ogni_insieme() {
  std::vector<glificatore::Features> insiemi;
  for (glificatore::Features cpu = 0; cpu <= glificatore::kEveryFeature; ++cpu)
    insiemi.push_back(cpu);
  return insiemi;
}

TEST(PercorsiTable, TheChoiceIsTheFirstRowThatRuns) {
  for (const glificatore::Features cpu : ogni_insieme()) {
    const glificatore::Percorso& scelto = glificatore::choose(cpu);
    EXPECT_TRUE(scelto.runs_on(cpu)) << scelto.name << ", features " << cpu;
    for (const glificatore::Percorso& prima : glificatore::percorsi()) {
      if (&prima == &scelto) break;
      EXPECT_FALSE(prima.runs_on(cpu)) << prima.name << " comes before " << scelto.name;
    }
  }
}

TEST(PercorsiTable, EveryRowHasOneNameAndItsEntriesWhereTheBuildHasThem) {
  for (const glificatore::Percorso& p : glificatore::percorsi()) {
    EXPECT_EQ(glificatore::percorso_named(p.name), &p) << p.name;
    EXPECT_EQ(p.righe == nullptr, p.tratto == nullptr) << p.name << ": both entries or none";
  }
  EXPECT_EQ(glificatore::percorso_named("portabile"), nullptr);
  EXPECT_EQ(glificatore::percorso_named("SSE2"), nullptr) << "case matters";
  EXPECT_EQ(glificatore::percorso_named("avx512"), nullptr) << "names are matched whole";
}

TEST(PercorsiTable, ThePathsNeedWhatTheirInstructionsNeed) {
  using glificatore::Features;
  constexpr Features kAvx512 = glificatore::kAvx512f | glificatore::kAvx512bw |
                               glificatore::kAvx512vl | glificatore::kAvx512vbmi |
                               glificatore::kAvx512vbmi2;
  const struct {
    const char* why;
    Features cpu;
    const char* expected;
  } cases[] = {
      {"every feature: AVX-512", glificatore::kEveryFeature, "avx512-vbmi2"},
      {"AVX-512 without VBMI2: SSE2", glificatore::kEveryFeature & ~glificatore::kAvx512vbmi2,
       "sse2"},
      {"AVX-512 without VBMI: SSE2", glificatore::kEveryFeature & ~glificatore::kAvx512vbmi,
       "sse2"},
      {"AVX-512 without BW: SSE2", glificatore::kEveryFeature & ~glificatore::kAvx512bw, "sse2"},
      {"AVX-512 without SSE2: no SSE2 row, but AVX-512", kAvx512, "avx512-vbmi2"},
      {"SSE2 alone", glificatore::kSse2, "sse2"},
      {"no feature: portable", 0, "portable"},
  };
  for (const auto& c : cases) {
    // A build without a vector path has no entries for its row.
    const glificatore::Percorso* atteso = glificatore::percorso_named(c.expected);
    ASSERT_NE(atteso, nullptr) << c.expected;
    if (!atteso->runs_on(glificatore::kEveryFeature)) continue;
    EXPECT_EQ(glificatore::choose(c.cpu).name, c.expected) << c.why;
  }
}

TEST(PercorsiTable, ANamedPathRunsWhereThisProcessorRunsIt) {
  const glificatore::Features cpu = glificatore::cpu_features();
  for (const glificatore::Percorso& p : glificatore::percorsi()) {
    if (!p.runs_on(cpu)) continue;
    const std::string name(p.name);
    EXPECT_EQ(&glificatore::choose(cpu, name.c_str()), &p) << name;
  }
  EXPECT_EQ(&glificatore::choose(cpu, nullptr), &glificatore::choose(cpu)) << "no setting";
  EXPECT_EQ(&glificatore::choose(cpu, ""), &glificatore::choose(cpu)) << "an empty setting";
}

// A setting that names no row the processor runs ends the run, whether the
// name is no row's or a row's the processor lacks: status 2, and on standard
// error the name asked for and the names of the table.
TEST(PercorsiTable, ANameNoRowThisProcessorRunsEndsTheRun) {
  const struct {
    const char* why;
    glificatore::Features cpu;
    const char* requested;
  } cases[] = {
      {"no row's name", glificatore::cpu_features(), "sse3"},
      {"an Italian name", glificatore::cpu_features(), "portabile"},
      {"a row this processor lacks", 0, "sse2"},
      {"the AVX-512 row on a processor without it", glificatore::kSse2, "avx512-vbmi2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string names;
    std::string here;
    for (const glificatore::Percorso& p : glificatore::percorsi()) {
      names += (names.empty() ? "" : ", ") + std::string(p.name);
      if (p.runs_on(c.cpu)) here += (here.empty() ? "" : ", ") + std::string(p.name);
    }
    const e2e::Outcome out =
        e2e::run_in_child([&] { (void)glificatore::choose(c.cpu, c.requested); });
    EXPECT_EQ(out.err, "glificatore: QF_CODEC_PATH=\"" + std::string(c.requested) +
                           "\" non nomina nulla che giri su questo processore\nnomi noti: " +
                           names + "\nsu questo processore: " + here + "\n");
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(out.status, 2);
  }
}

}  // namespace
