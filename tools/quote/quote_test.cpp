/*
 * Tests the quote calculator at two levels: through the built program, and through quote::run
 * inside the test process. The program tests go through spawn, which passes arguments and standard
 * input and brings back the exit code, the output and the error text. The in-process tests change
 * a field or two of the example document and check the Outcome. Both levels rest on the file
 * behind TEVARO_QUOTE_EXAMPLE, so an edit to its figures changes what the tests must expect.
 */
#include "tools/quote/quote.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using Json = nlohmann::json;

// exit_code stays -1 when the pipe cannot be opened or the program does not end by a normal exit,
// so it matches none of the expected codes.
struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the built program through the shell, standard error kept apart.
ProgramRun spawn(const std::string& args, const std::string& stdin_text = "") {
  // CTest runs tests as parallel processes: the scratch files carry the pid.
  const std::string tag = std::to_string(::getpid());
  // Both paths are the same for every call in one process, so spawn calls must follow one another.
  std::string in_path = ::testing::TempDir() + "quote_stdin_" + tag + ".json";
  std::string err_path = ::testing::TempDir() + "quote_stderr_" + tag + ".txt";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // shell opens the file.
  std::ofstream(in_path) << stdin_text;
  // args is pasted in unquoted to allow several words; a caller passing a path must quote it.
  // Standard input is redirected even when the text is empty, so the program cannot wait on a
  // terminal.
  std::string command = std::string("'") + TEVARO_QUOTE_BIN + "' " + args + " <'" + in_path +
                        "' 2>'" + err_path + "'";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  // The pipe is drained before pclose, so a long result cannot block the program on a full pipe.
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) run.out.append(buf, n);
  int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_path);
  std::stringstream ss;
  ss << err.rdbuf();
  run.err = ss.str();
  std::remove(in_path.c_str());
  std::remove(err_path.c_str());
  return run;
}

// A file that cannot be opened gives an empty text, on which Json::parse throws in the calling
// test.
std::string example_text() {
  std::ifstream file(TEVARO_QUOTE_EXAMPLE);
  std::stringstream ss;
  ss << file.rdbuf();
  return ss.str();
}

// The figures hang together: 508 + 50 + 0 + 200 = 758 metres, and 3820.32 + 1234.44 + 3322.19 +
// 244.97 = 8621.92 subtotal. A markup of 25 % gives 10777.40, shown as 10777, while the price per
// label keeps the fraction: 10777.40 / 20000 = 0.53887.
TEST(TevaroQuote, Example2FileGivesTheFiguresOfExample2) {
  ProgramRun run = spawn(std::string("'") + TEVARO_QUOTE_EXAMPLE + "'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  Json r = Json::parse(run.out);
  struct Figure {
    const char* key;
    double expected;
  } figures[] = {
      {"materialWebWidth", 180},
      {"cleanMeters", 508},
      {"setupMeters", 50},
      {"rollChangeMeters", 0},
      {"orthotecWasteMeters", 200},
      {"totalMeters", 758},
      {"estimatedPrintMeters", 758},
      {"totalMaterialCost", 3820.32},
      {"totalInkCost", 0},
      {"totalClicheCost", 1234.44},
      {"totalDieCost", 0},
      {"diePriceEur", 0},
      {"orthotecCost", 3322.19},
      {"slitterCost", 0},
      {"totalPrintEnergyCost", 244.97},
      {"subtotalCost", 8621.92},
      {"finalClientPrice", 10777},
      {"estimatedPrintMinutes", 82},
      {"estimatedPostMinutes", 1005},
      {"estimatedSlitMinutes", 0},
      {"z", 96},
      {"repeat", 304.8},
      {"totalLabelsPerRev", 12},
      {"pricePerLabel", 0.538870},
  };
  for (const auto& f : figures) {
    // Asserted before the lookup because operator[] on a non-const object inserts a null for a
    // missing key.
    ASSERT_TRUE(r.contains(f.key)) << f.key;
    EXPECT_NEAR(r[f.key].get<double>(), f.expected, 1e-6) << f.key;
  }
  ASSERT_EQ(r["usedMaterials"].size(), 2u);
  EXPECT_EQ(r["usedMaterials"][0]["materialName"], "Папір Напівглянець / 0.180");
  // 758 m of a web 180 mm wide is 758 * 0.18 = 136.44 square metres.
  EXPECT_NEAR(r["usedMaterials"][0]["calculatedQuantity"].get<double>(), 136.44, 1e-9);
  EXPECT_EQ(r["usedMaterials"][0]["linearMeters"], 758);
  EXPECT_NEAR(r["usedMaterials"][1]["calculatedQuantity"].get<double>(), 2.7288, 1e-9);
  // colorsJson is a string holding JSON text, not an array.
  EXPECT_EQ(r["colorsJson"], "[]");
  // The literal is split after \xA0 because a hex escape would take the digits 777 as its own. The
  // two bytes are a no-break space in UTF-8.
  EXPECT_NE(r["calculationsText"].get<std::string>().find("🏆 ЦІНА ДЛЯ КЛІЄНТА: 10\xC2\xA0"
                                                          "777 грн (0.5389 грн/шт)"),
            std::string::npos);
  EXPECT_FALSE(r.contains("matrix"));
}

TEST(TevaroQuote, StandardInputWithMatrix) {
  // With no path among the arguments the document is read from standard input.
  ProgramRun run = spawn("--matrix", example_text());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  Json r = Json::parse(run.out);
  ASSERT_EQ(r["matrix"].size(), 8u);
  EXPECT_EQ(r["matrix"][0]["quantity"], 10000);
  EXPECT_EQ(r["matrix"][7]["quantity"], 1000000);
  EXPECT_EQ(r["matrix"][1]["margin"], 25);
  // The 20 000 of the example sits between the 10 000 and 25 000 rows.
  double per_label = r["subtotalCost"].get<double>() / 20000;
  // Net cost per label must fall as the run grows; the example's own figure is 8621.92 / 20000 =
  // 0.4311.
  EXPECT_GT(r["matrix"][0]["netCost"].get<double>() / 10000, per_label);
  EXPECT_LT(r["matrix"][1]["netCost"].get<double>() / 25000, per_label);
}

TEST(TevaroQuote, RefusedCalculationExitsTwoWithItsMessage) {
  Json doc = Json::parse(example_text());
  // 700 passes the range check, so the refusal comes from the calculation itself: 304.8 / 700 is
  // about 0.44 of a label.
  doc["inputs"]["lengthRepeat"] = 700;  // under half a label on the repeat
  ProgramRun run = spawn("-", doc.dump());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "Етикетка занадто велика для цього рапорта!\n");
  EXPECT_TRUE(run.out.empty());
}

TEST(TevaroQuote, UnreadableInputExitsOne) {
  ProgramRun run = spawn("", "{not json");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Не вдалося прочитати вхідні дані"), std::string::npos);
  // A missing file and an unknown option share the exit code of malformed JSON.
  EXPECT_EQ(spawn("/nonexistent/input.json").exit_code, 1);
  EXPECT_EQ(spawn("--bogus").exit_code, 1);
}

// Exit code 1 covers a document or machine id that cannot be resolved, 2 a figure that cannot be
// priced. A heightFormat of 0 passes the range check and is refused by the calculation, while
// labelsAcross of 0 already fails its range of 1 to 100.
TEST(QuoteRun, InputProblemsAndRefusals) {
  const Json example = Json::parse(example_text());
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    int exit_code;
    const char* message_part;
  } cases[] = {
      {"no inputs object", [](Json& d) { d.erase("inputs"); }, quote::kUnreadable, "«inputs»"},
      {"a list that is not an array", [](Json& d) { d["materials"] = "x"; }, quote::kUnreadable,
       "«materials»"},
      {"unknown machine", [](Json& d) { d["inputs"]["postMachineId"] = 9; }, quote::kUnreadable,
       "профіль верстата 9"},
      {"no size", [](Json& d) { d["inputs"]["heightFormat"] = 0; }, quote::kRefused,
       "Будь ласка, введіть розміри та рапорт!"},
      {"no streams", [](Json& d) { d["inputs"]["labelsAcross"] = 0; }, quote::kRefused,
       "Поле «labelsAcross»: «Струмків»: допустимо від 1 до 100"},
      {"repeat not listed", [](Json& d) { d["inputs"]["selectedRaportId"] = "77"; },
       quote::kRefused, "«77»"},
      {"too many colours", [](Json& d) { d["inputs"]["colorsCount"] = 11; }, quote::kRefused,
       "Кількість фарб не може бути більшою, ніж вказано в профілі машини (10)!"},
  };
  for (const auto& c : cases) {
    // A fresh copy per case keeps one change from leaking into the next.
    Json doc = example;
    c.change(doc);
    quote::Outcome out = quote::run(doc.dump(), false);
    EXPECT_EQ(out.exit_code, c.exit_code) << c.name;
    EXPECT_NE(out.err.find(c.message_part), std::string::npos) << c.name << ": " << out.err;
  }
}

// Out-of-range figures are refused with the key named, never wrapped into
// another number or replaced by a default and quoted with exit 0.
TEST(QuoteRun, OutOfRangeInputsAreRefusedWithTheFieldNamed) {
  const Json example = Json::parse(example_text());
  struct Case {
    const char* key;
    // Held as Json so that one table can mix whole numbers, fractions and text.
    Json value;
    const char* message_part;
  } cases[] = {
      {"quantity", 2e9,
       "Поле «quantity»: «Тираж (шт)»: допустимо від 0 до 100\u00A0000\u00A0000 шт"},
      {"quantity", 100000001, "Поле «quantity»"},
      {"quantity", -1, "Поле «quantity»"},
      {"quantity", "багато", "Поле «quantity» має бути числом"},
      {"labelsPerRoll", 1e12, "Поле «labelsPerRoll»"},
      {"labelsPerRoll", 0, "Поле «labelsPerRoll»"},
      {"lengthRepeat", 0.01, "Поле «lengthRepeat»: «Довж. по рапорту»: 0 (не вказано) або від 1"},
      {"heightFormat", 5000, "Поле «heightFormat»"},
      {"labelsAcross", 100000, "Поле «labelsAcross»"},
      {"gapRepeat", -2, "Поле «gapRepeat»"},
      {"gapFormat", 1e300, "Поле «gapFormat»"},
      {"tubePrice", -70, "Поле «tubePrice»"},
      {"newClichesCount", 51, "Поле «newClichesCount»"},
      {"orthotecScreenCov", 101, "Поле «orthotecScreenCov»"},
      {"windingOrientation", 11, "Поле «windingOrientation»"},
      {"marginPercent", -101, "Поле «marginPercent»"},
  };
  for (const auto& c : cases) {
    Json doc = example;
    doc["inputs"][c.key] = c.value;
    quote::Outcome out = quote::run(doc.dump(), false);
    EXPECT_EQ(out.exit_code, quote::kRefused) << c.key << " = " << c.value.dump();
    EXPECT_NE(out.err.find(c.message_part), std::string::npos) << c.key << ": " << out.err;
    EXPECT_TRUE(out.out.empty()) << c.key;
  }
  // The bounds themselves are accepted, and a station's coverage is checked per row.
  Json doc = example;
  // One less than the 100000001 refused in the table above.
  doc["inputs"]["quantity"] = 100000000;
  doc["inputs"]["lengthRepeat"] = 1;
  doc["inputs"]["gapRepeat"] = 100;
  EXPECT_EQ(quote::run(doc.dump(), false).exit_code, quote::kOk);
  doc = example;
  doc["inputs"]["colorsCount"] = 2;
  // The first row is valid, so the message must carry the zero-based index of the second.
  doc["inputs"]["inkRows"] = Json::parse(R"([{"coverage":50},{"coverage":250}])");
  quote::Outcome out = quote::run(doc.dump(), false);
  EXPECT_EQ(out.exit_code, quote::kRefused);
  EXPECT_NE(out.err.find("Поле «inkRows[1].coverage»"), std::string::npos) << out.err;
}

// Repeats the range refusal through the program, to show that the Outcome reaches the exit code
// and the right stream.
TEST(TevaroQuote, HugeQuantityExitsTwoNamingTheField) {
  Json doc = Json::parse(example_text());
  doc["inputs"]["quantity"] = 2e9;
  ProgramRun run = spawn("-", doc.dump());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("«quantity»"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
}

TEST(QuoteRun, MachineChoiceIncludeFlagsAndStations) {
  Json doc = Json::parse(example_text());
  doc["inputs"]["postMachineId"] =
      0;  // none: post-press defaults, print profile's power (none: 15 kW)
  // The flags left out of include count as true, so only post-press is dropped from the cost.
  doc["inputs"]["include"] = {{"postPress", false}};
  doc["inputs"]["colorsCount"] = 2;  // no inkRows given: two nominal stations
  quote::Outcome out = quote::run(doc.dump(), false);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  Json r = Json::parse(out.out);
  EXPECT_EQ(r["orthotecCost"], 0);
  // The breakdown still lists the energy although the cost is 0: 1005 / 60 = 16.75 h, times 15 kW,
  // times 9 = 2261.25.
  EXPECT_NE(
      r["orthotecBreakdown"].get<std::string>().find("➤ Електроенергія (Orthotec): 2261.25 грн"),
      std::string::npos);  // 1005 min at 15 kW and 9 грн
  EXPECT_EQ(Json::parse(r["colorsJson"].get<std::string>()).size(), 2u);
}

}  // namespace
