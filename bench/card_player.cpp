/*
 * Drives a separate card process over two pipes, one for commands and one for its answers. Each
 * command is a line, and the card's state changes only after the expected answer line has come
 * back.
 */
#include "bench/card_player.h"

#include "tests/support/process.h"

#include <poll.h>
#include <unistd.h>

CardPlayer::CardPlayer(const std::string& cardName, const std::string& traceFile,
                       const std::vector<std::string>& extraArgs) {
    int toPlayer[2];
    int fromPlayer[2];
    if (pipe(toPlayer) != 0 || pipe(fromPlayer) != 0) {
        return;
    }
    std::vector<std::string> args{KORAVEN_VCARD_PATH, "--trace", traceFile};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    args.push_back(std::string(KORAVEN_CARDS_DIR) + "/" + cardName + ".card");
    Pid = SpawnProcess(args, toPlayer[0], fromPlayer[1]);
    // The player's ends are closed here so that, once the player exits, reading its output reports
    // the end instead of waiting for the time limit.
    close(toPlayer[0]);
    close(fromPlayer[1]);
    Input = toPlayer[1];
    Output = fromPlayer[0];
    IsIn = WaitForLine("inserted");
}

CardPlayer::~CardPlayer() {
    StopProcess(Pid);
    close(Input);
    close(Output);
}

bool CardPlayer::Insert() {
    // Sends nothing when the card is already in, as the player's answer is not needed then.
    IsIn = IsIn || Tell("insert", "inserted");
    return IsIn;
}

bool CardPlayer::Pull() {
    // If the player does not confirm, the card still counts as in and the result is false.
    IsIn = IsIn && !Tell("pull", "pulled");
    return !IsIn;
}

bool CardPlayer::Tell(const std::string& command, const std::string& answer) {
    const std::string line = command + "\n";
    return write(Input, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
           WaitForLine(answer);
}

bool CardPlayer::WaitForLine(const std::string& answer) {
    std::string line;
    pollfd fd{Output, POLLIN, 0};
    // The 15 seconds apply to each byte, not to the whole answer. Reading single bytes leaves
    // whatever follows the answer line in the pipe for the next call, and other lines are skipped.
    while (poll(&fd, 1, 15000) > 0) {
        char c = 0;
        if (read(Output, &c, 1) != 1) {
            return false;
        }
        if (c != '\n') {
            line += c;
        } else if (line == answer) {
            return true;
        } else {
            line.clear();
        }
    }
    return false;
}
