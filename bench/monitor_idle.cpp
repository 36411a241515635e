// Idle cost of the reader monitor: CPU time of this process while the
// component watches the readers the service lists, with no card, for a
// given number of seconds (default 10). Prints the share of one core.

#include "pcsc/component.h"
#include "pcsc/qt_ui_thread.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    QtUiThread ui;
    TPCSC component(ui);
    if (!component.Valid()) {
        std::puts("no PC/SC service");
        return 1;
    }
    QtEventDelivery delivery(component);
    int events = 0;
    component.OnReaderFound = [&](TPCSC&, const std::string&) { ++events; };
    component.OnCardRemove = [&](TPCSC&, const std::string&) { ++events; };
    component.Start();
    const double start = CpuSeconds();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double used = CpuSeconds() - start;
    std::printf("monitor idle: %zu readers, %d events, %.3f s CPU in %d s = %.2f %% of one core\n",
                component.ReaderNames().size(), events, used, seconds, 100.0 * used / seconds);
    return 0;
}
