#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A koraven-vcard process playing a card into a vpcd reader, recording every
// message it receives in a trace file. The card is in from construction until
// Pull or destruction.
class CardPlayer {
public:
    CardPlayer(const std::string& cardName, const std::string& traceFile,
               const std::vector<std::string>& extraArgs = {});
    ~CardPlayer();
    CardPlayer(const CardPlayer&) = delete;
    CardPlayer& operator=(const CardPlayer&) = delete;

    bool Inserted() const { return IsIn; }
    bool Insert();
    bool Pull();

private:
    // Sends a line on the player's input and waits for the answer line.
    bool Tell(const std::string& command, const std::string& answer);
    bool WaitForLine(const std::string& answer);
    pid_t Pid = -1;
    int Input = -1;
    int Output = -1;
    bool IsIn = false;
};
