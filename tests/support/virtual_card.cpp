/*
 * Runs the koraven-vcard tool as a child process and talks to it in lines over two pipes. The
 * constructor starts it and waits for the line "inserted"; Pull and Insert then go through Send,
 * which writes one command and takes the next line as its answer. Commands and answers must
 * therefore stay paired.
 */
#include "tests/support/virtual_card.h"

#include "tests/support/process.h"

#include <fcntl.h>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Waits for one line from the tool's standard output (at most 15 s).
std::string ReadLine(int fd) {
    // Reads a byte at a time, so nothing beyond the newline is taken from the next answer. The
    // wait starts anew for each byte; a timeout, an error or end of file returns what has come so
    // far.
    std::string line;
    char c = 0;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 15000) <= 0 || read(fd, &c, 1) != 1) {
            return line;
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word; runs of spaces give no empty words.
    for (char c : text + " ") {
        if (c == ' ') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

} // namespace

VirtualCard::VirtualCard(const std::string& cardName, int port, const std::string& extraArgs) {
    std::vector<std::string> args{KORAVEN_VCARD_PATH, "--port", std::to_string(port)};
    for (const auto& word : Words(extraArgs)) {
        args.push_back(word);
    }
    args.push_back(CardFile(cardName));
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    // The child must not keep the parent's ends of the pipes open.
    fcntl(toChild[1], F_SETFD, FD_CLOEXEC);
    fcntl(fromChild[0], F_SETFD, FD_CLOEXEC);
    Pid = SpawnProcess(args, toChild[0], fromChild[1]);
    close(toChild[0]);
    // If the parent kept this write end open, ReadLine would not see end of file when the tool
    // exits.
    close(fromChild[1]);
    Input = toChild[1];
    Output = fromChild[0];
    IsIn = ReadLine(Output) == "inserted";
    EXPECT_TRUE(IsIn) << "the virtual card " << cardName << " did not reach port " << port;
}

VirtualCard::~VirtualCard() {
    StopProcess(Pid);
    if (Input >= 0) {
        close(Input);
    }
    if (Output >= 0) {
        close(Output);
    }
}

bool VirtualCard::Send(const std::string& command, const std::string& answer) {
    const std::string line = command + "\n";
    const ssize_t written = write(Input, line.data(), line.size());
    EXPECT_EQ(written, static_cast<ssize_t>(line.size()));
    if (written != static_cast<ssize_t>(line.size())) {
        return false;
    }
    const std::string reply = ReadLine(Output);
    EXPECT_EQ(reply, answer);
    return reply == answer;
}

bool VirtualCard::Pull() {
    const bool pulled = Send("pull", "pulled");
    IsIn = false;
    return pulled;
}

bool VirtualCard::Insert() {
    const bool inserted = Send("insert", "inserted");
    IsIn = true;
    return inserted;
}
