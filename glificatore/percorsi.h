// The ways of running the codec's inner loops, as one table: a row per path,
// the fastest first. Each row names its path, the processor features it
// needs and its two entries (glifi_percorsi.h). The codec runs the first row
// this processor runs; the last, the portable path, runs everywhere.
//
// A path is added as one file with its entries and one row in percorsi.cpp.
// Tests and benchmarks set one path against the others: a program takes the
// row the environment variable QF_CODEC_PATH names (QF_ marks the project's
// own settings for builds, tests and benchmarks), and a test in the same
// process sets settings_for_tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "glificatore/glifi.h"

namespace glificatore {

// Processor features a path may need, as bits of a set (with the operating
// system's support for the wide registers).
using Features = std::uint32_t;
inline constexpr Features kSse2 = 1U << 0;
inline constexpr Features kAvx512f = 1U << 1;
inline constexpr Features kAvx512bw = 1U << 2;
inline constexpr Features kAvx512vl = 1U << 3;
inline constexpr Features kAvx512vbmi = 1U << 4;
inline constexpr Features kAvx512vbmi2 = 1U << 5;
inline constexpr Features kEveryFeature = (1U << 6) - 1;

// This processor's features; none off x86. SSE2 is there wherever the build
// is for it (every x86-64 processor has it).
[[nodiscard]] Features cpu_features();

struct Percorso {
  std::string_view name;  // as QF_CODEC_PATH, the tests and benchmarks name it
  Features needs;         // the processor features it runs on
  // Its entries, as codifica_righe and decodifica_tratto (glifi.h); nullptr
  // where this build lacks the path.
  void (*righe)(char* dest, const unsigned char* src, std::size_t righe);
  Tratto (*tratto)(char* dest, const unsigned char* src, std::size_t n, Coppia& coppia);

  [[nodiscard]] bool runs_on(Features cpu) const {
    return righe != nullptr && tratto != nullptr && (needs & cpu) == needs;
  }
};

// The rows, the fastest first, the portable path last.
[[nodiscard]] std::span<const Percorso> percorsi();

// The row of that name, or nullptr.
[[nodiscard]] const Percorso* percorso_named(std::string_view name);

// The first row that runs on `cpu`.
[[nodiscard]] const Percorso& choose(Features cpu);

// The row `requested` names (nullptr or empty for none, then choose(cpu)).
// A name of no row that runs on `cpu` ends the run with status 2 and the
// names of the table on standard error: a misspelt setting must not measure
// or test another path.
[[nodiscard]] const Percorso& choose(Features cpu, const char* requested);

// The path codifica_righe and decodifica_tratto run: the one a test has set,
// or else the one chosen on the first call, by QF_CODEC_PATH and this
// processor. A program calls it at its start, so that a wrong setting ends
// the run before any dialogue.
[[nodiscard]] const Percorso& percorso_in_uso();

// What tests set, in the process that runs the codec: the row every later
// call runs (nullptr: the program's own choice). It may be a row of the
// test's own that wraps a path of the table.
struct TestSettings {
  std::atomic<const Percorso*> percorso{nullptr};
};
inline TestSettings settings_for_tests;

}  // namespace glificatore
