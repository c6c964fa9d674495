// The codec's block kernels, vector and portable paths, against a model that
// works one byte at a time the plain way: random inputs of every length,
// with every kind of byte in the decoder's input and a digit waiting or not
// at the start.
#include "glificatore/glifi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

std::vector<unsigned char> casuali(std::mt19937& random, std::size_t n, int min, int max) {
  std::uniform_int_distribution<int> byte(min, max);
  std::vector<unsigned char> v(n);
  for (auto& b : v) b = static_cast<unsigned char>(byte(random));
  return v;
}

TEST(Glifi, LinesMatchTheModelOnBothPaths) {
  std::mt19937 random(1);
  for (const std::size_t righe : {0u, 1u, 2u, 7u, 128u, 455u}) {
    const auto sorgente = casuali(random, righe * 36, 0, 255);
    const std::string atteso = modello_righe(sorgente);
    for (const bool semplice : {false, true}) {
      SCOPED_TRACE(std::to_string(righe) + (semplice ? " lines, portable" : " lines"));
      std::string testo(righe * glificatore::kRigaGlifi, '?');
      (semplice ? glificatore::codifica_righe_semplice : glificatore::codifica_righe)(
          testo.data(), sorgente.data(), righe);
      EXPECT_EQ(testo, atteso);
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

// The kinds of input the decoder meets: the encoder's lines, digits among
// other bytes, bytes just outside the digits, anything.
TEST(Glifi, DigitsMatchTheModelOnBothPaths) {
  std::mt19937 random(2);
  const struct {
    const char* perche;
    int min, max;
  } alfabeti[] = {
      {"digits only", 0xC0, 0xCF},
      {"digits and their neighbours", 0xBE, 0xD1},
      {"anything but a separator", 0, 255},
  };
  std::uniform_int_distribution<int> lunghezza(0, 90);
  for (int prova = 0; prova < 3000; ++prova) {
    const auto& alfabeto = alfabeti[prova % 3];
    std::size_t n = static_cast<std::size_t>(lunghezza(random));
    if (prova % 100 == 0) n = 16384;
    std::vector<unsigned char> testo = casuali(random, n, alfabeto.min, alfabeto.max);
    if (prova % 7 == 0) {
      // The encoder's own text, cut anywhere.
      const std::string righe = modello_righe(casuali(random, n / 2 + 40, 0, 255));
      testo.assign(righe.begin() + static_cast<std::ptrdiff_t>(prova % 5),
                   righe.begin() + static_cast<std::ptrdiff_t>(prova % 5 + n));
    }
    std::replace(testo.begin(), testo.end(), static_cast<unsigned char>(0xD0),
                 static_cast<unsigned char>(0xD1));
    const Coppia inizio{prova % 2 == 1, static_cast<unsigned>(prova % 16)};
    Coppia attesa = inizio;
    const std::string atteso = modello_cifre(testo, attesa);
    for (const bool semplice : {false, true}) {
      SCOPED_TRACE(std::string(alfabeto.perche) + ", " + std::to_string(n) + " bytes" +
                   (inizio.attesa ? ", a digit waiting" : "") + (semplice ? ", portable" : ""));
      Coppia coppia = inizio;
      // Exactly the room the kernel asks for, so that a sanitizer build sees
      // any write past it.
      std::vector<char> uscita(n / 2 + 2);
      const std::size_t fatti =
          (semplice ? glificatore::decodifica_cifre_semplice : glificatore::decodifica_cifre)(
              uscita.data(), testo.data(), n, coppia);
      ASSERT_EQ(std::string(uscita.data(), fatti), atteso);
      ASSERT_EQ(coppia.attesa, attesa.attesa);
      if (coppia.attesa) {
        ASSERT_EQ(coppia.alta, attesa.alta);
      }
    }
  }
}

// The separator search finds the first 0xD0 wherever it stands against the
// 16-byte steps, and only 0xD0 (its neighbours 0xCF and 0xD1 are not one).
TEST(Glifi, SeparatorIsFoundWhereverItStands) {
  std::mt19937 random(7);
  for (const std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
    for (std::size_t posto = 0; posto <= n; ++posto) {
      SCOPED_TRACE(testing::Message() << n << " bytes, separator at " << posto);
      std::vector<unsigned char> testo = casuali(random, n, 0xCF, 0xD1);
      std::replace(testo.begin(), testo.end(), static_cast<unsigned char>(0xD0),
                   static_cast<unsigned char>(0xD1));
      if (posto < n) testo[posto] = 0xD0;
      if (posto + 1 < n) testo[n - 1] = 0xD0;  // a later one must not be taken
      EXPECT_EQ(glificatore::trova_separatore(testo.data(), n) - testo.data(),
                static_cast<std::ptrdiff_t>(posto));
    }
  }
}

}  // namespace
