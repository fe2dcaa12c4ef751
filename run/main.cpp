// zambbs: BBS file lists from the catalogues of a shareware CD-ROM.

#include <optional>

#include "console/console.h"
#include "host/host.h"
#include "run/run_flow.h"

int main() {
  std::unique_ptr<zambbs::host::Host> host = zambbs::host::StartHost();
  zambbs::Console console(host->terminal(), host->clock());
  zambbs::Result<zambbs::RunOutcome> outcome = zambbs::RunProgram(console, host->files());
  if (!outcome.ok()) {
    zambbs::ShowFatalReport(console, outcome.fault());
    host->Finish(console.screen(), outcome.fault());
    return 1;
  }
  host->Finish(console.screen(), std::nullopt);
  return 0;
}
