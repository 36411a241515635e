// Records that wait for a log file, written by several processes at once.

#include "output/log_file.h"
#include "tests/output/log/waiting_records_fixture.h"
#include "tests/support/temp_folder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Programs that write the same waiting file at once (a window and a read from
// the command line) each write what waits there once in all.
TEST_F(WaitingRecordsTest, ProgramsThatWriteThemAtOnceWriteEachOnce) {
    RefuseTheLog();
    std::vector<WaitingRecord> waited;
    {
        WaitingRecords records = Records();
        for (int index = 0; index < 40; ++index) {
            waited.push_back({0, "record " + std::to_string(index)});
            records.Add(LogFolder, waited.back());
        }
    }
    LetTheLogGo();
    std::vector<pid_t> programs;
    for (int program = 0; program < 4; ++program) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            WaitingRecords records = Records();
            ::_exit(records.Retry(LogFolder).Waiting == 0 ? 0 : 1);
        }
        programs.push_back(pid);
    }
    for (const pid_t pid : programs) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ReadBytes(Log), kHeader + Lines(waited));
}
