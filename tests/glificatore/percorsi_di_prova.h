// The codec's paths for the suites that run once per path: the rows this
// processor runs, a test name for each, and the row set for the length of a
// test in the process that runs the codec.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glificatore/percorsi.h"

namespace percorsi_di_prova {

// The rows this processor runs, fastest first, the portable one last.
inline std::vector<const glificatore::Percorso*> che_girano() {
  std::vector<const glificatore::Percorso*> rows;
  for (const glificatore::Percorso& p : glificatore::percorsi())
    if (p.runs_on(glificatore::cpu_features())) rows.push_back(&p);
  return rows;
}

// A row's name as the last part of a test's name: "avx512-vbmi2" becomes
// "avx512_vbmi2", GoogleTest taking letters, digits and '_' only.
inline std::string nome_del_test(const testing::TestParamInfo<const glificatore::Percorso*>& info) {
  std::string name(info.param->name);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// Sets the row every codec call of this process runs (and of the children it
// forks), until the end of the scope.
class PercorsoImposto {
 public:
  explicit PercorsoImposto(const glificatore::Percorso* percorso)
      : before_(glificatore::settings_for_tests.percorso.exchange(percorso)) {}
  ~PercorsoImposto() { glificatore::settings_for_tests.percorso.store(before_); }
  PercorsoImposto(const PercorsoImposto&) = delete;
  PercorsoImposto& operator=(const PercorsoImposto&) = delete;

 private:
  const glificatore::Percorso* before_;
};

}  // namespace percorsi_di_prova

// Runs the value-parameterised suite `suite` once for each path this
// processor runs, each run named for its path (Suite.Case/sse2).
#define QF_ONCE_PER_PATH(suite)                                                         \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(percorsi_di_prova::che_girano()), \
                           percorsi_di_prova::nome_del_test)
