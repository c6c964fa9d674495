// The table of the codec's paths and the choice among them.
#include "glificatore/percorsi.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "glificatore/glifi_percorsi.h"
#include "support/run.h"

namespace glificatore {
namespace {

// The vector paths exist only in builds for their instruction sets;
// elsewhere their rows stay, without entries, so that their names are known
// everywhere.
#if defined(QF_GLIFI_AVX)
#define QF_AVX512_ONLY(entry) entry
#else
#define QF_AVX512_ONLY(entry) nullptr
#endif
#if defined(QF_GLIFI_SSE2)
#define QF_SSE2_ONLY(entry) entry
#else
#define QF_SSE2_ONLY(entry) nullptr
#endif

// The AVX-512 path's byte permutes are VBMI's and its byte compress VBMI2's.
constexpr Features kAvx512Vbmi2 = kAvx512f | kAvx512bw | kAvx512vl | kAvx512vbmi | kAvx512vbmi2;

constexpr Percorso kPercorsi[] = {
    {"avx512-vbmi2", kAvx512Vbmi2, QF_AVX512_ONLY(codifica_righe_avx512),
     QF_AVX512_ONLY(decodifica_tratto_avx512)},
    {"sse2", kSse2, QF_SSE2_ONLY(codifica_righe_sse2), QF_SSE2_ONLY(decodifica_tratto_sse2)},
    {"portable", 0, codifica_righe_portabile, decodifica_tratto_portabile},
};

#undef QF_AVX512_ONLY
#undef QF_SSE2_ONLY

}  // namespace

Features cpu_features() {
  Features cpu = 0;
#if defined(QF_GLIFI_SSE2)
  cpu |= kSse2;
#endif
#if defined(__x86_64__) || defined(__i386__)
  // Each check includes the operating system's support for the registers.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) cpu |= kAvx512f;
  if (__builtin_cpu_supports("avx512bw")) cpu |= kAvx512bw;
  if (__builtin_cpu_supports("avx512vl")) cpu |= kAvx512vl;
  if (__builtin_cpu_supports("avx512vbmi")) cpu |= kAvx512vbmi;
  if (__builtin_cpu_supports("avx512vbmi2")) cpu |= kAvx512vbmi2;
#endif
  return cpu;
}

std::span<const Percorso> percorsi() { return kPercorsi; }

const Percorso* percorso_named(std::string_view name) {
  const auto found = std::find_if(std::begin(kPercorsi), std::end(kPercorsi),
                                  [&](const Percorso& p) { return p.name == name; });
  return found != std::end(kPercorsi) ? found : nullptr;
}

const Percorso& choose(Features cpu) {
  return *std::find_if(std::begin(kPercorsi), std::end(kPercorsi),
                       [&](const Percorso& p) { return p.runs_on(cpu); });
}

const Percorso& choose(Features cpu, const char* requested) {
  if (requested == nullptr || *requested == '\0') return choose(cpu);
  if (const Percorso* percorso = percorso_named(requested))
    if (percorso->runs_on(cpu)) return *percorso;
  std::vector<support::SettingRow> rows;
  for (const Percorso& p : kPercorsi) rows.push_back({p.name, p.runs_on(cpu)});
  support::setting_error("glificatore", "QF_CODEC_PATH", requested, rows);
}

const Percorso& percorso_in_uso() {
  if (const Percorso* percorso = settings_for_tests.percorso.load(std::memory_order_relaxed))
    return *percorso;
  static const Percorso& scelto = choose(cpu_features(), std::getenv("QF_CODEC_PATH"));
  return scelto;
}

}  // namespace glificatore
