#pragma once
// The values a new machine profile starts with. One table for the directory's
// "Додати" and for the plant server, which creates profile 1 (the financial
// constants) on a fresh database: both must write the same record.
#include <nlohmann/json.hpp>
#include <string>

namespace common {

inline nlohmann::json new_machine_profile_record(const std::string& name,
                                                 const std::string& category) {
  return {{"machineName", name},
          {"category", category},
          {"maxColors", 8},
          {"printSpeedMMin", 100},
          {"baseSetupTimeMin", 15},
          {"setupTimePerColorMin", 5},
          {"setupMetersPerColor", 50},
          {"rollChangeMeters", 10},
          {"idlePowerKw", 0},
          {"lampPowerKw", 0},
          {"orthotecPowerKw", 0},
          {"slitterPowerKw", 0},
          {"orthotecCongreveStrokes", 40000},
          {"orthotecCongreveSetupMin", 30},
          {"orthotecScreenStrokes", 20000},
          {"orthotecScreenSetupMin", 45},
          {"orthotecHotStampingStrokes", 6000},
          {"orthotecHotStampingSetupMin", 30},
          {"slitterLimit1", 650},
          {"slitterSpeed1", 60},
          {"slitterLimit2", 1500},
          {"slitterSpeed2", 90},
          {"slitterSpeed3", 120},
          {"slitterRollChangeMin", 3},
          {"euroRate", 41},
          {"useManualEuroRate", false},
          {"clichePriceCm2", 0},
          {"electricityPriceKwh", 0}};
}

}  // namespace common
