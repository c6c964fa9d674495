// Start-up of glificatore: the choice between the two pilot files and the
// keyboard, a fatal end of input at every console read, and the path of the
// codec named in QF_CODEC_PATH.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogo.h"
#include "glificatore/percorsi.h"
#include "program_rows.h"
#include "run_program.h"

namespace {

using dialogo::righe;

// A pilot file holding only its mode number: pilot mode runs no job.
const std::string kPilotaVuoto = "1\n";

// Manual mode reached; the encoder is chosen and an empty name ends it.
std::string manuale() {
  // The question for a name is printed and then answered by an empty line, so no "Cerco" line
  // comes between it and the closing.
  return dialogo::banner() +
         righe({" Trasforma in esadecimale", " Genera un file con estensione .txt",
                " Digita il nome del file da trasformare in esadecimale"}) +
         dialogo::kFine;
}
// Expected only in runs where glificatoreini.txt exists; without that file the dialogue starts at
// the 0 question.
const std::string kDomandaIni = righe({" Digita 1 per usare glificatoreini.txt"});
// Expected in every run, even with no pilot file at all. There the answer changes nothing, and 5
// leads to manual mode just as 0 would.
const std::string kDomanda0 = righe({" Digita 0 per operare COMUNQUE manualmente"});
// The mode number in the pilot file runs no job, so the line that names the file is followed
// directly by the closing.
std::string pilotato(const char* file) {
  return righe({std::string(" Pilotato dal file ") + file}) + dialogo::kFine;
}

// One path through the start-up. The two flags say which pilot files exist before the run, and
// stdin_bytes must hold exactly the answers that path reads, the closing Enter included.
struct Percorso {
  const char* why;
  bool ini;
  bool inu;
  std::string stdin_bytes;
  std::string expected;
};

// Each input is read in order. In "1\n0\n1\n\n\n" the 1 takes ini, the 0 overrides it with manual
// mode, the next 1 picks the encoder, the first empty line gives up the name and the second is the
// closing Enter. A piloted run needs only its answers and that Enter, as in "1\n7\n\n".
TEST(Avvio, ChoosesThePilotFileOrTheKeyboard) {
  const Percorso cases[] = {
      {"ini accepted, then manual anyway", true, false, "1\n0\n1\n\n\n",
       kDomandaIni + kDomanda0 + manuale()},
      {"ini accepted", true, false, "1\n7\n\n",
       kDomandaIni + kDomanda0 + pilotato("glificatoreini.txt")},
      {"ini refused, inu present, manual anyway", true, true, "2\n0\n1\n\n\n",
       kDomandaIni + kDomanda0 + manuale()},
      {"ini refused, inu present", true, true, "2\n3\n\n",
       kDomandaIni + kDomanda0 + pilotato("glificatoreinu.txt")},
      {"ini refused, no inu: manual whatever the answer", true, false, "2\n3\n1\n\n\n",
       kDomandaIni + kDomanda0 + manuale()},
      {"only inu, manual anyway", false, true, "0\n1\n\n\n", kDomanda0 + manuale()},
      {"only inu", false, true, "5\n\n", kDomanda0 + pilotato("glificatoreinu.txt")},
      {"no pilot file: the question is still asked", false, false, "5\n1\n\n\n",
       kDomanda0 + manuale()},
      {"empty and blank lines are not answers", false, true, "\n   \n-4 resto\n\n",
       kDomanda0 + pilotato("glificatoreinu.txt")},
      {"with both present, 1 takes ini without looking at inu", true, true, "1\n9\n\n",
       kDomandaIni + kDomanda0 + pilotato("glificatoreini.txt")},
      // A lone comma or slash leaves the answer as it was: before any answer
      // it is neither 1 nor 0, so it takes neither offered choice.
      {"lone comma first: not 1", true, true, ",\n3\n\n",
       kDomandaIni + kDomanda0 + pilotato("glificatoreinu.txt")},
      {"lone comma as the only answer: not 0", false, true, ",\n\n",
       kDomanda0 + pilotato("glificatoreinu.txt")},
      {"lone slash after 1 keeps the 1", true, false, "1\n/\n\n",
       kDomandaIni + kDomanda0 + pilotato("glificatoreini.txt")},
  };
  for (const Percorso& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup;
    setup.stdin_bytes = c.stdin_bytes;
    // Both pilot files get the same content, so only the name printed by the program tells which
    // one was taken.
    if (c.ini) setup.files["glificatoreini.txt"] = kPilotaVuoto;
    if (c.inu) setup.files["glificatoreinu.txt"] = kPilotaVuoto;
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // The flags add up as 0 or 1 each: the pilot files must still be there, and no run may leave a
    // new file behind.
    EXPECT_EQ(r.files.size(), static_cast<std::size_t>(c.ini) + static_cast<std::size_t>(c.inu));
  }
}

// One place where the input runs out. The field line is the source line that the diagnostic must
// name, which tells apart reads that would otherwise fail with the same message.
struct FineInput {
  const char* why;
  bool ini;
  std::string stdin_bytes;
  std::string expected_out;
  int line;
};

// Each input stops just short of one read, so everything printed before that read must already be
// out. With no pilot file, 5 answers the 0 question and leads to manual mode, where 1 picks the
// encoder and 2 the decoder.
TEST(Avvio, EndOfInputAtEachConsoleReadIsFatal) {
  const std::string manuale_codifica = dialogo::avvio_codifica();
  const std::string manuale_decodifica = dialogo::avvio_decodifica();
  const FineInput cases[] = {
      {"first question", true, "", kDomandaIni, 42},
      {"second question", false, "", kDomanda0, 52},
      {"manual mode question", false, "5\n", kDomanda0 + dialogo::banner(), 115},
      {"encoder's name", false, "5\n1\n", manuale_codifica, 149},
      {"encoder's second name", false, "5\n1\nnulla.bin\n",
       manuale_codifica +
           righe({" Cerco nulla.bin", " Non trovo nulla.bin", " ...altro tentativo..."}),
       149},
      {"decoder's name", false, "5\n2\n", manuale_decodifica, 238},
      {"closing Enter", false, "5\n1\n\n", manuale_codifica + dialogo::kFine, 127},
      {"closing Enter on a last line without LF", false, "5\n1\n\nfine",
       manuale_codifica + dialogo::kFine, 127},
  };
  for (const FineInput& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup;
    setup.stdin_bytes = c.stdin_bytes;
    if (c.ini) setup.files["glificatoreini.txt"] = kPilotaVuoto;
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    EXPECT_EQ(r.out, c.expected_out);
    EXPECT_EQ(r.err, dialogo::fine_input(c.line));
    // A fatal end of input gives status 2, while a run that reaches its closing Enter gives 0.
    EXPECT_EQ(r.status, 2);
  }
}

// The 5 gets past the 0 question, so x is what the mode number read meets. The banner is already
// printed by then, and nothing after it may appear.
TEST(Avvio, AWordForTheModeNumberIsFatal) {
  const e2e::Outcome r = e2e::run_program("glificatore", "5\nx\n");
  EXPECT_EQ(r.out, kDomanda0 + dialogo::banner());
  EXPECT_EQ(r.err,
            "At line 115 of file glificatore (Unit 5)\n"
            "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n"
            "Quernal runtime error: Bad integer for item 1 in list input\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.files.empty());
}

// Only 1 selects the encoder, so zero, a negative number and a number above the offered ones must
// all land in the decoder.
TEST(Avvio, ManualModeDecodesForEveryAnswerButOne) {
  // A lone comma leaves the mode number at its start value, which decodes.
  for (const char* answer : {"0", "2", "-1", ","}) {
    SCOPED_TRACE(answer);
    // The first line end finishes the answer, the second is an empty file name and the third is
    // the closing Enter.
    const e2e::Outcome r = e2e::run_program("glificatore", std::string("5\n") + answer + "\n\n\n");
    EXPECT_EQ(r.out, dialogo::avvio_decodifica() + dialogo::kFine);
    EXPECT_EQ(r.status, 0);
  }
}

// A path this processor runs, or no name: the same dialogue and files. A
// name of no path, or of a path this processor lacks: nothing is asked and
// no job runs, in the dialogue and on the command line; the names of the
// table go to standard error, status 2.
TEST(Avvio, QfCodecPathNamesAPathThisProcessorRunsOrEndsTheRun) {
  // The paths as the program under test tells them; for this build's own
  // program, the table these tests are linked with.
  const e2e::ProgramRows& rows = e2e::program_rows("glificatore", "QF_CODEC_PATH");
  if (e2e::programs_of_this_build()) {
    std::vector<std::string> known;
    std::vector<std::string> here;
    for (const glificatore::Percorso& p : glificatore::percorsi()) {
      known.emplace_back(p.name);
      if (p.runs_on(glificatore::cpu_features())) here.emplace_back(p.name);
    }
    EXPECT_EQ(rows.known, known);
    EXPECT_EQ(rows.here, here);
  }
  EXPECT_TRUE(e2e::names_row(rows.here, "portable"));
  std::vector<std::string> giusti = {""};
  std::vector<std::string> sbagliati = {"sse3", "avx512", "portabile", "SSE2", " sse2"};
  std::string noti;
  std::string qui;
  for (const std::string& nome : rows.known) {
    noti += (noti.empty() ? "" : ", ") + nome;
    if (e2e::names_row(rows.here, nome)) {
      qui += (qui.empty() ? "" : ", ") + nome;
      giusti.push_back(nome);
    } else {
      sbagliati.push_back(nome);
    }
  }
  const auto avvia = [](const std::string& nome, std::vector<std::string> argomenti) {
    e2e::Setup setup = dialogo::con({{"dati.bin", "abc"}});
    setup.stdin_bytes = dialogo::kManualeCodifica + "dati.bin\n\n";
    setup.arguments = std::move(argomenti);
    setup.environment["QF_CODEC_PATH"] = nome;
    return e2e::run_program("glificatore", setup);
  };
  for (const std::string& nome : giusti) {
    SCOPED_TRACE("QF_CODEC_PATH=" + nome);
    const e2e::Outcome dialogo_ = avvia(nome, {});
    EXPECT_EQ(dialogo_.err, "");
    EXPECT_EQ(dialogo_.status, 0);
    EXPECT_EQ(dialogo::file(dialogo_, "dati.bin.txt"), dialogo::glifi("abc"));
    const e2e::Outcome riga = avvia(nome, {"dati.bin"});
    EXPECT_EQ(riga.err, "");
    EXPECT_EQ(riga.status, 0);
    EXPECT_EQ(dialogo::file(riga, "dati.bin.txt"), dialogo::glifi("abc"));
  }
  for (const std::string& nome : sbagliati) {
    for (const std::vector<std::string>& argomenti :
         {std::vector<std::string>{}, std::vector<std::string>{"dati.bin"},
          std::vector<std::string>{"--help"}}) {
      SCOPED_TRACE("QF_CODEC_PATH=" + nome + (argomenti.empty() ? "" : " " + argomenti[0]));
      const e2e::Outcome r = avvia(nome, argomenti);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "glificatore: QF_CODEC_PATH=\"" + nome +
                           "\" non nomina nulla che giri su questo processore\nnomi noti: " + noti +
                           "\nsu questo processore: " + qui + "\n");
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"dati.bin", "abc"}}));
    }
  }
}

}  // namespace
