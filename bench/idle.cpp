// Idle cost: CPU time of the running program (and of the PC/SC service,
// for comparison) while nothing happens, with no card in either reader and
// with a card that was read and stays in.

#include "bench/benches.h"
#include "bench/folder_watch.h"
#include "bench/program.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"

#include <cstdio>
#include <fstream>

namespace {

pid_t ServicePid() {
    std::ifstream in("/run/pcscd/pcscd.pid");
    pid_t pid = -1;
    in >> pid;
    return pid;
}

// Percent of one core used by the program and by the service over a period.
std::pair<double, double> CpuShare(const Program& program, int seconds) {
    const pid_t service = ServicePid();
    const double programStart = program.CpuSeconds();
    const double serviceStart = ProcessCpuSeconds(service);
    Settle(seconds * 1000);
    return {100 * (program.CpuSeconds() - programStart) / seconds,
            100 * (ProcessCpuSeconds(service) - serviceStart) / seconds};
}

} // namespace

std::vector<Row> BenchIdle(const std::string& work, int seconds) {
    std::printf("idle cost, %d s each (readers listed: %zu)\n", seconds,
                pcsc_service::ListReaders().size());
    Program program(work);
    if (program.Start() < 0) {
        return {{"idle", "program window not shown", "", false}};
    }
    Settle(3000);
    const auto empty = CpuShare(program, seconds);
    std::printf("  no card:          program %.3f %%, pcscd %.3f %% of one core\n", empty.first,
                empty.second);
    FolderWatch watch(program.LogFolder());
    VirtualCard card("somchai", pcsc_service::kPort0, "--trace " + work + "/trace.txt");
    const bool read = AwaitRead(watch).photo >= 0;
    Settle(2000);
    const auto withCard = CpuShare(program, seconds);
    std::printf("  card read, left:  program %.3f %%, pcscd %.3f %% of one core%s\n",
                withCard.first, withCard.second, read ? "" : " (the read did not finish)");
    return {{"idle CPU, two readers, no card", Format("%.2f %% of one core", empty.first), "< 1 %",
             empty.first < 1},
            {"idle CPU, card read and left in", Format("%.2f %% of one core", withCard.first),
             "< 1 %", read && withCard.first < 1}};
}
