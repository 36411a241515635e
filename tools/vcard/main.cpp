// koraven-vcard: a virtual Thai national ID card for the vpcd virtual reader.

#include "tools/vcard/card_applet.h"
#include "tools/vcard/vpcd_link.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <thread>

namespace {

// Plays a virtual card into a vpcd reader until told to stop. main reads the options and the card
// file, installs the signal handlers and leaves the rest to Play, which connects the link and then
// waits in one thread for both the reader and standard input. Reader messages go through
// ServeReader to the applet; typed commands take the card out or put it back. The signal handler
// only sets gStop, which the connecting and waiting loops look at. Exit status is 2 for bad
// options or card data and 1 for a missing or lost reader.
volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) {
    gStop = 1;
}

struct Options {
    std::string CardFile;
    std::string Host = "127.0.0.1";
    int Port = 35963;
    CardKind Kind = CardKind::ThaiId;
    std::string Atr;
    int WaitSeconds = 10;
    int Baud = 0; // 0: answer at once
    std::string TraceFile;
    int SilentAfter = -1; // APDUs answered after each power-on or reset; -1: all
};

const char* kUsage =
    "usage: koraven-vcard [options] CARD-FILE\n"
    "Plays a virtual Thai national ID card into a vpcd reader until stopped.\n"
    "  --port N       reader port: 35963 \"Virtual PCD 00 00\" (default), 35964 \"Virtual PCD "
    "00 01\"\n"
    "  --host NAME    host of pcscd (default 127.0.0.1)\n"
    "  --kind KIND    thai (default), direct (reads answer with 9000), second-form (GET\n"
    "                 RESPONSE answered only with P2 = 01), visa, mastercard,\n"
    "                 refusing (every command refused), and misbehaving ID cards:\n"
    "                 mangled (wrong lengths, noise), wrong-length (6Cxx), huge,\n"
    "                 not-ready (refuses the first read after power-on)\n"
    "  --atr \"HEX\"    answer to reset, overriding the card file\n"
    "  --wait S       seconds to keep trying to reach the reader (default 10)\n"
    "  --baud N       answer at the pace of a card line of N bit/s (12 etu a byte)\n"
    "  --silent-after N\n"
    "                 a chip that hangs: after each power-on or reset, answer the first\n"
    "                 N commands and never any further one (power, reset and ATR\n"
    "                 messages are still answered); 0 answers no command at all\n"
    "  --trace FILE   append a line for every message from the reader, with the time\n"
    "                 of the monotonic clock in microseconds: \"T inserted\", \"T pulled\",\n"
    "                 \"T control N\", \"T apdu T-ANSWERED COMMAND ANSWER\" (hex),\n"
    "                 \"T unanswered COMMAND\"\n"
    "Lines on standard input: \"pull\" takes the card out, \"insert\" puts it back, \"quit\".\n";

// The names match those in the usage text, so a new kind needs an entry in both. An unknown name
// leaves kind as it was.
bool ParseKind(const std::string& text, CardKind& kind) {
    static const std::map<std::string, CardKind> kKinds{{"thai", CardKind::ThaiId},
                                                        {"direct", CardKind::ThaiIdDirect},
                                                        {"second-form", CardKind::ThaiIdSecondForm},
                                                        {"visa", CardKind::Visa},
                                                        {"mastercard", CardKind::Mastercard},
                                                        {"refusing", CardKind::Refusing},
                                                        {"mangled", CardKind::Mangled},
                                                        {"wrong-length", CardKind::WrongLength},
                                                        {"huge", CardKind::Huge},
                                                        {"not-ready", CardKind::NotReady}};
    const auto found = kKinds.find(text);
    if (found == kKinds.end()) {
        return false;
    }
    kind = found->second;
    return true;
}

// Only whole, non-negative numbers pass: "12x" leaves a character unused, and stoi throws for text
// without digits or a number beyond int. value may be changed even on false, so callers give up
// then.
bool ParseNumber(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size() && value >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseOptions(int argc, char* argv[], Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option at the end without its value matches none of the branches that ask for
        // hasValue and, as it starts with a dash, falls through to the final else.
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            if (!ParseNumber(argv[++i], options.Port)) {
                return false;
            }
        } else if (arg == "--host" && hasValue) {
            options.Host = argv[++i];
        } else if (arg == "--kind" && hasValue) {
            if (!ParseKind(argv[++i], options.Kind)) {
                return false;
            }
        } else if (arg == "--atr" && hasValue) {
            options.Atr = argv[++i];
        } else if (arg == "--wait" && hasValue) {
            if (!ParseNumber(argv[++i], options.WaitSeconds)) {
                return false;
            }
        } else if (arg == "--baud" && hasValue) {
            // Zero is refused because Options uses it for no delay.
            if (!ParseNumber(argv[++i], options.Baud) || options.Baud == 0) {
                return false;
            }
        } else if (arg == "--silent-after" && hasValue) {
            if (!ParseNumber(argv[++i], options.SilentAfter)) {
                return false;
            }
        } else if (arg == "--trace" && hasValue) {
            options.TraceFile = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && options.CardFile.empty()) {
            options.CardFile = arg;
        } else {
            return false;
        }
    }
    return !options.CardFile.empty();
}

using Clock = std::chrono::steady_clock;

std::string Hex(const Bytes& bytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string text;
    for (const auto byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    // The dash keeps the number of columns in a trace line the same when a message is empty.
    return text.empty() ? "-" : text;
}

// Every message the card sees, for counting exchanges and timing them from
// outside; a no-op without --trace.
class Trace {
public:
    // A file that cannot be opened leaves File null as well, and tracing is then silently off.
    explicit Trace(const std::string& file)
        : File(file.empty() ? nullptr : std::fopen(file.c_str(), "a")) {}
    ~Trace() {
        if (File != nullptr) {
            std::fclose(File);
        }
    }
    // A copy would close the same file twice.
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    void Event(const std::string& what) {
        if (File != nullptr) {
            std::fprintf(File, "%lld %s\n", Micros(Clock::now()), what.c_str());
            // Flushed per line, so a program watching the file sees the event while this one still
            // runs.
            std::fflush(File);
        }
    }
    void Exchange(Clock::time_point arrived, const Bytes& command, const Bytes& answer) {
        if (File != nullptr) {
            // The first time is the arrival; the second is taken here, after ServeReader has
            // waited and sent.
            std::fprintf(File, "%lld apdu %lld %s %s\n", Micros(arrived), Micros(Clock::now()),
                         Hex(command).c_str(), Hex(answer).c_str());
            std::fflush(File);
        }
    }

private:
    static long long Micros(Clock::time_point time) {
        return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch())
            .count();
    }
    std::FILE* File;
};

bool Insert(VpcdLink& link, const Options& options, Trace& trace) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.WaitSeconds);
    // Tries before looking at the clock, so a wait of 0 still makes one attempt. Further tries
    // come 100 ms apart until the deadline or a signal.
    while (!link.Connect(options.Host, options.Port)) {
        if (gStop != 0 || std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "koraven-vcard: no vpcd reader at " << options.Host << ":" << options.Port
                      << " (is pcscd running with vsmartcard-vpcd?)\n";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    trace.Event("inserted");
    // endl flushes, so a controlling program learns of it at once even through a pipe.
    std::cout << "inserted" << std::endl;
    return true;
}

void Pull(VpcdLink& link, Trace& trace) {
    link.Close();
    trace.Event("pulled");
    std::cout << "pulled" << std::endl;
}

// Holds an answer until its command and answer would have crossed the wire,
// counted from the command's arrival: 12 elementary time units a byte (the
// T=0 character frame), so (command + answer bytes) x 12 / baud seconds.
void WaitForTheWire(Clock::time_point arrived, std::size_t bytes, int baud) {
    // At 9600 baud a 7-byte command with a 2-byte answer takes 9 x 12 / 9600 s, which is 11.25 ms.
    // Multiplying first in 64 bits keeps the fraction, and counting from the arrival includes the
    // applet's own time.
    if (baud > 0) {
        std::this_thread::sleep_until(
            arrived +
            std::chrono::nanoseconds(static_cast<long long>(bytes) * 12 * 1'000'000'000LL / baud));
    }
}

// The card in the reader: its applet, and the commands it has answered
// since the last power-on or reset.
struct PlayedCard {
    CardApplet& Applet;
    const CardProfile& Profile;
    int Answered = 0;
};

// Answers one message from the reader; false when the link is gone.
bool ServeReader(VpcdLink& link, PlayedCard& card, const Options& options, Trace& trace) {
    const auto message = link.Receive();
    // Taken after Receive returns, so the idle time before the command is not counted.
    const auto arrived = Clock::now();
    if (!message) {
        return false;
    }
    // In the vpcd protocol a message of one byte is a control code and a longer one is an APDU.
    if (message->size() != 1) {
        // With SilentAfter 2 the third command is the first to go unanswered. The true returned
        // here keeps the link open, so control messages are still served.
        if (options.SilentAfter >= 0 && card.Answered >= options.SilentAfter) {
            // A chip that hangs: the command is taken and never answered,
            // and the reader waits for its answer for ever.
            trace.Event("unanswered " + Hex(*message));
            return true;
        }
        ++card.Answered;
        const Bytes answer = card.Applet.Process(*message);
        WaitForTheWire(arrived, message->size() + answer.size(), options.Baud);
        const bool sent = link.Send(answer);
        trace.Exchange(arrived, *message, answer);
        return sent;
    }
    trace.Event("control " + std::to_string((*message)[0]));
    switch ((*message)[0]) {
    case VpcdLink::kPowerOn:
    case VpcdLink::kReset:
        card.Answered = 0;
        card.Applet.Reset();
        return true;
    // Power-off clears the applet but not the count of answered commands, which starts again at
    // the next power-on.
    case VpcdLink::kPowerOff:
        card.Applet.Reset();
        return true;
    case VpcdLink::kGetAtr:
        return link.Send(card.Profile.Atr);
    default:
        return true;
    }
}

enum class Command { None, Pull, Insert, Quit };

// Blocks until a line is complete, so Play calls it only when poll reports input. At the end of
// input it clears inputOpen, and Play stops polling a descriptor that would otherwise report at
// once for ever.
Command ReadCommand(bool& inputOpen) {
    std::string line;
    if (!std::getline(std::cin, line)) {
        inputOpen = false;
        return Command::None;
    }
    if (line == "pull") {
        return Command::Pull;
    }
    if (line == "insert") {
        return Command::Insert;
    }
    return line == "quit" ? Command::Quit : Command::None;
}

int Play(const Options& options, const CardProfile& profile) {
    // The applet lives through pull and insert; its state is cleared by the power messages in
    // ServeReader.
    CardApplet applet(profile, options.Kind);
    PlayedCard card{applet, profile};
    VpcdLink link;
    Trace trace(options.TraceFile);
    if (!Insert(link, options, trace)) {
        return 1;
    }
    bool inputOpen = true;
    while (gStop == 0) {
        pollfd fds[2] = {{link.Descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const nfds_t count = inputOpen ? 2 : 1;
        // With the card out the array is passed from its second entry and the count is one lower,
        // so only standard input is watched; with both gone the count is 0 and only the timeout
        // runs. The 200 ms limit also gets gStop checked when a signal came just before poll.
        if (poll(link.IsOpen() ? fds : fds + 1, link.IsOpen() ? count : count - 1, 200) < 0) {
            continue; // interrupted by a signal
        }
        if (link.IsOpen() && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            !ServeReader(link, card, options, trace)) {
            std::cerr << "koraven-vcard: the reader closed the link\n";
            return 1;
        }
        // A closed pipe may report POLLHUP without POLLIN, and it has to be read for its end to be
        // noticed.
        if (inputOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            switch (ReadCommand(inputOpen)) {
            case Command::Pull:
                Pull(link, trace);
                break;
            case Command::Insert:
                if (!link.IsOpen() && !Insert(link, options, trace)) {
                    return 1;
                }
                break;
            case Command::Quit:
                return 0;
            case Command::None:
                break;
            }
        }
        // Without link and input no insert can come any more, so only a signal is left to wait
        // for.
        if (!link.IsOpen() && !inputOpen) {
            pause();
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    CardProfile profile;
    std::string error;
    if (!LoadCardProfile(options.CardFile, profile, error)) {
        std::cerr << "koraven-vcard: " << error << "\n";
        return 2;
    }
    // Done after the load, so that the option replaces the ATR of the card file.
    if (!options.Atr.empty() && !ParseHexPairs(options.Atr, profile.Atr)) {
        std::cerr << "koraven-vcard: --atr needs hexadecimal byte pairs\n";
        return 2;
    }
    // Installed before Play, so a signal also ends the wait for a reader.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return Play(options, profile);
}
