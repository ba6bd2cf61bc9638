#include "cli/commands.h"

namespace lumik::cli {

void addTrimCommands(CLI::App& /*app*/, int& /*exitCode*/) {}

}  // namespace lumik::cli
