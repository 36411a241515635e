// Time from a read's end in the window to its "read.completed" at the
// service's clients, with 1 and with 50 clients, and the worst answer to a
// client's ping while a whole read (data and photo) runs: the real window
// and service in this process, the clients in a thread of their own (their
// own event loop, as a browser's would be), the real pcscd and the virtual
// card.
//   bench_service [READS]

#include "service/local_service.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"
#include "tests/support/x_server.h"
#include "windows/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace {

long long NowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The clients are programs, not pages: they give the token of programs.
const char* const kToken = "bench-0123456789abcdef";

// The clients, living in their own thread; each notes when a completed read
// reaches it.
class Clients : public QObject {
public:
    void Open(quint16 port, int count) {
        for (int i = 0; i < count; ++i) {
            auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
            connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
                if (text.contains(QStringLiteral("\"type\":\"hello\""))) {
                    ++Greeted;
                } else if (text.contains(QStringLiteral("\"type\":\"read.completed\""))) {
                    const std::lock_guard<std::mutex> lock(Mutex);
                    Arrivals.push_back(NowMicroseconds());
                }
            });
            socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/?token=%2").arg(port).arg(kToken)));
        }
    }
    // One client pings every 100 ms (within the rate a client may send at);
    // the longest wait for a pong is kept.
    void StartPinging() {
        auto* socket = findChild<QWebSocket*>();
        connect(socket, &QWebSocket::pong, this, [this](quint64 elapsed) {
            WorstPongMs = std::max<long long>(WorstPongMs, static_cast<long long>(elapsed));
            ++Pongs;
        });
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->ping(); });
        timer->start(100);
    }
    std::atomic<long long> WorstPongMs{0};
    std::atomic<int> Pongs{0};

    std::vector<long long> TakeArrivals() {
        const std::lock_guard<std::mutex> lock(Mutex);
        return std::exchange(Arrivals, {});
    }
    std::atomic<int> Greeted{0};

private:
    std::mutex Mutex;
    std::vector<long long> Arrivals;
};

bool RunUntil(const std::function<bool()>& condition, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// One read of the card: the times its read.completed reached the clients,
// once `clients` of them have heard of it (or after 20 s); then the card is
// taken out and the reader left empty a moment.
std::vector<long long> OneRead(Clients& clients, int expected) {
    VirtualCard card("somchai");
    std::vector<long long> arrivals;
    RunUntil(
        [&] {
            const auto more = clients.TakeArrivals();
            arrivals.insert(arrivals.end(), more.begin(), more.end());
            return static_cast<int>(arrivals.size()) >= expected;
        },
        20000);
    card.Pull();
    pcsc_service::WaitForCard(pcsc_service::kReader0, false);
    RunUntil([] { return false; }, 300);
    return arrivals;
}

void Measure(quint16 port, int clientCount, int reads, const long long& finished) {
    QThread thread;
    Clients clients;
    clients.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&clients, [&] { clients.Open(port, clientCount); });
    RunUntil([&] { return clients.Greeted == clientCount; }, 20000);

    std::vector<double> first;
    std::vector<double> last;
    for (int read = 0; read < reads; ++read) {
        const std::vector<long long> arrivals = OneRead(clients, clientCount);
        if (static_cast<int>(arrivals.size()) != clientCount) {
            std::printf("  read %d: %zu of %d clients heard of it\n", read + 1, arrivals.size(),
                        clientCount);
            continue;
        }
        const auto [earliest, latest] = std::minmax_element(arrivals.begin(), arrivals.end());
        first.push_back(static_cast<double>(*earliest - finished) / 1000.0);
        last.push_back(static_cast<double>(*latest - finished) / 1000.0);
        std::printf("  read %d: first client %.2f ms, last client %.2f ms\n", read + 1,
                    first.back(), last.back());
    }
    std::printf("| read end -> read.completed, %d client%s | %.2f ms median to the first, "
                "%.2f ms median to the last | a few ms |\n",
                clientCount, clientCount == 1 ? "" : "s", Median(first), Median(last));
    QMetaObject::invokeMethod(&clients, [&] {
        qDeleteAll(clients.findChildren<QWebSocket*>());
        QThread::currentThread()->quit();
    });
    thread.wait();
}

// The worst wait for a pong over whole reads with their photo: the thread
// that serves the pages must never wait on the card.
void MeasurePings(quint16 port, int reads) {
    QThread thread;
    Clients clients;
    clients.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&clients, [&] { clients.Open(port, 1); });
    RunUntil([&] { return clients.Greeted == 1; }, 20000);
    QMetaObject::invokeMethod(&clients, [&] { clients.StartPinging(); });
    std::vector<double> worst;
    for (int read = 0; read < reads; ++read) {
        clients.WorstPongMs = 0;
        OneRead(clients, 1);
        worst.push_back(static_cast<double>(clients.WorstPongMs.load()));
        std::printf("  read %d with its photo: worst ping %.0f ms\n", read + 1, worst.back());
    }
    std::printf("| worst ping of a client during a read (data and photo), %d pings (%d a "
                "second) | %.0f ms at worst over %d reads | under 100 ms |\n",
                clients.Pongs.load(), 10, *std::max_element(worst.begin(), worst.end()), reads);
    QMetaObject::invokeMethod(&clients, [&] {
        qDeleteAll(clients.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
        qDeleteAll(clients.findChildren<QWebSocket*>());
        QThread::currentThread()->quit();
    });
    thread.wait();
}

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string why;
    if (!pcsc_service::EnsureRunning(why)) {
        std::printf("no PC/SC service: %s\n", why.c_str());
        return 1;
    }
    XServer display;
    QApplication app(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("koraven-bench-service-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    std::ofstream(folder / "koraven.INI")
        << "[MAIN]\nAUTORUN=1\nAUTOSAVE=1\nPICTURE=0\n[CONFIG]\nPATH=" << folder.string()
        << "\n[SERVICE]\nPORT=" << port << "\nPROGRAMTOKEN=" << kToken << "\n";
    {
        TForm1 window(folder / "koraven.INI");
        window.show();
        // Connected before the service, so the time is taken before it sends.
        long long finished = 0;
        QObject::connect(&window.Engine(), &ReadingEngine::ReadFinished,
                         [&] { finished = NowMicroseconds(); });
        const std::unique_ptr<LocalService> service =
            StartLocalService(folder / "koraven.INI", true, window.Engine());
        RunUntil([&] { return window.Engine().ReaderNames().size() == 2; }, 10000);
        std::printf("read end (the engine's ReadFinished, its Data.txt record written) to "
                    "read.completed at the clients, %d reads (photo off)\n",
                    reads);
        for (int clientCount : {1, 50}) {
            Measure(port, clientCount, reads, finished);
        }
        window.findChild<QAction*>(QStringLiteral("btReadPic"))->trigger();
        MeasurePings(port, reads);
        window.hide();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
