#pragma once

#include <string>
#include <vector>

// One line of the summary table.
struct Row {
    std::string figure;
    std::string measured;
    std::string goal;
    bool met = true;
};

// Each bench prints its details as it goes and returns its summary lines.
// `work` is a fresh folder of the bench's own.
std::vector<Row> BenchStartup(const std::string& work, int runs);
// serviceSettings: a SERVICE section that turns the local service on;
// quickRead: the program's quick read, measured against its own limit (the
// card seen by pcscd, the wire time, one pass of the monitor).
std::vector<Row> BenchReadTime(const std::string& work, int runs, int baud,
                               const std::string& serviceSettings = "", bool quickRead = false);
std::vector<Row> BenchIdle(const std::string& work, int seconds);
std::vector<Row> BenchMemory(const std::string& work, int reads, bool quickRead = false);

// The settings that turn the quick read on.
inline constexpr const char* kQuickReadSettings = "[MAIN]\nQUICKREAD=1\n";

// Shared steps of the benches that read the card.
class FolderWatch;
class VirtualCard;
struct ReadTimes {
    long long record = -1; // Data.txt written
    long long photo = -1;  // photo saved
};
ReadTimes AwaitRead(FolderWatch& watch);
// Pulls the card and waits until the program can have seen it go.
bool PullAndSettle(VirtualCard& card);
void Settle(int milliseconds);
std::string Format(const char* format, double value);
double Median(std::vector<double> values);
