// koraven-winscard-bridge: serves the tests' winscard.dll, run by Windows
// programs under Wine, with this machine's pcsc-lite.
//   koraven-winscard-bridge [--port N] [--port-file FILE]
// Listens on 127.0.0.1 only, on port N (0, the default: a free port), and
// prints "127.0.0.1:PORT" on a line of its own once it listens (also into
// FILE): the value of KORAVEN_WINSCARD_BRIDGE for the Windows programs. Runs
// until stopped; one thread per connection.

#include "tests/support/winscard_bridge/helper/contexts.h"
#include "tests/support/winscard_bridge/helper/session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

int Listen(int port, int& boundPort) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return -1;
    }
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        return -1;
    }
    boundPort = ntohs(address.sin_port);
    return listener;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--port-file" && i + 1 < argc) {
            portFile = argv[++i];
        } else {
            std::cerr << "usage: koraven-winscard-bridge [--port N] [--port-file FILE]\n";
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    int boundPort = 0;
    const int listener = Listen(port, boundPort);
    if (listener < 0) {
        std::cerr << "koraven-winscard-bridge: cannot listen on 127.0.0.1:" << port << ": "
                  << std::strerror(errno) << "\n";
        return 1;
    }
    const std::string address = "127.0.0.1:" + std::to_string(boundPort);
    if (!portFile.empty()) {
        // Whole or not at all, for a reader that waits for the file.
        const std::string partial = portFile + ".partial";
        std::ofstream(partial) << address << "\n";
        std::rename(partial.c_str(), portFile.c_str());
    }
    std::cout << address << std::endl;

    static Contexts contexts;
    while (true) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            std::cerr << "koraven-winscard-bridge: accept: " << std::strerror(errno) << "\n";
            return 1;
        }
        const int on = 1;
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::thread(Serve, connection, std::ref(contexts)).detach();
    }
}
