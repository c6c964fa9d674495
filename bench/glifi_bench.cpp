// The codec's inner loops alone, on 1 MB of random source bytes in memory:
// the block encoder and decoder on every path the processor runs (vector
// paths and the portable one), beside a loop of one byte at a time, the way the
// codec worked before it took blocks. Speeds are in bytes per second of
// source bytes, as the whole-program script reports them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "glificatore/glifi.h"
#include "glificatore/percorsi.h"

namespace {

constexpr std::size_t kRighe = (1 << 20) / glificatore::kCoppieRiga;
constexpr std::size_t kSorgente = kRighe * glificatore::kCoppieRiga;

const std::vector<unsigned char>& sorgente() {
  static const std::vector<unsigned char> byte = [] {
    std::vector<unsigned char> v(kSorgente);
    std::mt19937 random(7);
    for (auto& b : v) b = static_cast<unsigned char>(random());
    return v;
  }();
  return byte;
}

// The glyph lines of the source, as the decoder meets them.
const std::string& testo() {
  static const std::string righe = [] {
    std::string t(kRighe * glificatore::kRigaGlifi, '\0');
    glificatore::codifica_righe(t.data(), sorgente().data(), kRighe);
    return t;
  }();
  return righe;
}

void codifica(benchmark::State& state, void (*righe)(char*, const unsigned char*, std::size_t)) {
  std::string uscita(kRighe * glificatore::kRigaGlifi, '\0');
  for (auto _ : state) {
    righe(uscita.data(), sorgente().data(), kRighe);
    benchmark::DoNotOptimize(uscita.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSorgente));
}

// One byte at a time, with a test and a branch on every byte.
void codifica_per_byte(char* dest, const unsigned char* src, std::size_t righe) {
  std::size_t coppie = 0;
  for (std::size_t i = 0; i < righe * glificatore::kCoppieRiga; ++i) {
    *dest++ = static_cast<char>(0xC0 + src[i] / 16);
    *dest++ = static_cast<char>(0xC0 + src[i] % 16);
    if (++coppie == glificatore::kCoppieRiga) {
      coppie = 0;
      *dest++ = '\r';
      *dest++ = '\n';
    }
  }
}

void decodifica(benchmark::State& state,
                glificatore::Tratto (*tratto)(char*, const unsigned char*, std::size_t,
                                              glificatore::Coppia&)) {
  const auto* t = reinterpret_cast<const unsigned char*>(testo().data());
  std::string uscita(testo().size() / 2 + 2, '\0');
  for (auto _ : state) {
    glificatore::Coppia coppia;
    benchmark::DoNotOptimize(tratto(uscita.data(), t, testo().size(), coppia));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSorgente));
}

glificatore::Tratto decodifica_per_byte(char* dest, const unsigned char* src, std::size_t n,
                                        glificatore::Coppia& coppia) {
  std::size_t w = 0;
  std::size_t i = 0;
  for (; i < n; ++i) {
    const unsigned k = src[i];
    if (k == 0xD0) break;
    if (k < 0xC0 || k > 0xCF) continue;
    if (coppia.attesa) {
      dest[w++] = static_cast<char>(16 * coppia.alta + (k - 0xC0));
    } else {
      coppia.alta = k - 0xC0;
    }
    coppia.attesa = !coppia.attesa;
  }
  return {w, i};
}

// Every path this processor runs, by its name, then the loops of one byte at
// a time.
const bool kRegistrati = [] {
  for (const auto& percorso : glificatore::percorsi()) {
    if (!percorso.runs_on(glificatore::cpu_features())) continue;
    const std::string nome(percorso.name);
    benchmark::RegisterBenchmark(("codifica/" + nome).c_str(), codifica, percorso.righe);
    benchmark::RegisterBenchmark(("decodifica/" + nome).c_str(), decodifica, percorso.tratto);
  }
  benchmark::RegisterBenchmark("codifica/per_byte", codifica, codifica_per_byte);
  benchmark::RegisterBenchmark("decodifica/per_byte", decodifica, decodifica_per_byte);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
