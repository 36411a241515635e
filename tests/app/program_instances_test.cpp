// The program itself as a counter runs it: the service without any display,
// and one window or service per settings file. Real pcscd, the virtual card,
// and for the window a private X server with its window manager.

#include "tests/support/pcsc_service.h"
#include "tests/support/sample_card.h"
#include "tests/support/service_client.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs one or two copies of the program on the same settings file and watches them from outside:
// through a service client, the saved records, standard error, exit codes and the active window.
// SetUp() provides a running pcscd, an empty reader and settings with a free port; Start() then
// launches a copy with or without a display. A VirtualCard puts a card in the reader for as long
// as it lives, so its scope decides when a read happens. The tests insert it only once the client
// or window is ready, and TearDown() ends what still runs.
const QString kOrigin = QStringLiteral("http://counter.example:8080");

class ProgramInstances : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
        // A card left in the reader would be read as soon as the program starts and would upset
        // the record counts.
        ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
        Port = FreePort();
        // ORIGINS gets the same kOrigin that the clients present when they connect, and PORT the
        // number they connect to. The two sides have to stay in step.
        std::ofstream(Settings(), std::ios::binary)
            << "[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n[CONFIG]\r\nPATH="
            << Folder.Path().string() << "\r\n[SERVICE]\r\nPORT=" << Port
            << "\r\nORIGINS=" << kOrigin.toStdString() << "\r\n";
    }

    void TearDown() override {
        // A second copy has normally ended by itself, and some tests never start one, so only
        // running processes are killed and waited for.
        for (QProcess* program : {&First, &Second}) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(5000);
            }
        }
    }

    std::filesystem::path Settings() const { return Folder.Path() / "koraven.INI"; }

    void Start(QProcess& program, const QStringList& arguments, bool withDisplay) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!withDisplay) {
            environment.remove("DISPLAY");
            environment.remove("WAYLAND_DISPLAY");
        }
        program.setProcessEnvironment(environment);
        program.start(KORAVEN_PROGRAM_PATH,
                      QStringList{"--ini", QString::fromStdString(Settings().string())} +
                          arguments);
        ASSERT_TRUE(program.waitForStarted());
    }

    // The first line of Data.txt is not a record and is dropped: a file with two lines gives 1. An
    // empty text gives an empty list, so the count can be polled before anything is saved.
    QStringList Records() const {
        return QString::fromStdString(ReadBytes(Folder.Path() / "KORAVEN" / "Data.txt"))
            .split("\r\n", Qt::SkipEmptyParts)
            .mid(1);
    }

    // Declared before the processes and therefore destroyed after them.
    TempFolder Folder;
    quint16 Port = 0;
    QProcess First;
    QProcess Second;
};

} // namespace

TEST_F(ProgramInstances, TheServiceWithoutADisplayServesTheReadsAndStandsAlone) {
    Start(First, {"--service"}, false);
    std::unique_ptr<ServiceClient> client;
    // The service needs time before it listens, and a client that came too early is closed for
    // good. Each round therefore makes a new client and gives it up to 500 ms to receive a message
    // or be closed.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        client = std::make_unique<ServiceClient>(Port, kOrigin);
        RunEventLoopUntil([&] { return !client->Messages.isEmpty() || client->Closed; }, 500);
        return !client->Messages.isEmpty();
    })) << First.readAllStandardError().toStdString();
    EXPECT_EQ(client->Types().first(), "hello");

    {
        VirtualCard card("somchai");
        ASSERT_TRUE(client->WaitFor("read.completed"));
        const QJsonObject read = client->First("read.completed")["card"].toObject();
        EXPECT_EQ(read["citizenId"].toString().toStdString(), CardFileRecord("somchai").CID);
        EXPECT_FALSE(read["photo"].toString().isEmpty());
        // Counted without waiting, so the record has to be in the file by the time read.completed
        // arrives.
        EXPECT_EQ(Records().size(), 1);
    }
    // A copy of the photo that cannot be written is said; the record stays.
    ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
    const std::string malee = CardFileRecord("malee").CID;
    // A folder with the photo's file name makes the write fail even for a user whom file
    // permissions would not stop.
    std::filesystem::create_directories(Folder.Path() / "KORAVEN" / (malee + ".jpg"));
    {
        VirtualCard card("malee");
        // One read.completed has already arrived on this client, so the second is asked for.
        ASSERT_TRUE(client->WaitFor("read.completed", 2));
    }
    EXPECT_EQ(Records().size(), 2);
    // Reading empties the process's buffer. The text is kept in said because the Fill Form check
    // at the end needs the same output.
    const QString said = QString::fromUtf8(First.readAllStandardError());
    EXPECT_TRUE(said.contains(QString::fromStdString("Picture not saved: Cannot write " +
                                                     (Folder.Path() / "KORAVEN").string())))
        << said.toStdString();

    // The first service must still be running here: the second has to refuse with exit code 3 and
    // name the first one's process id.
    Start(Second, {"--service"}, false);
    ASSERT_TRUE(Second.waitForFinished(10000));
    EXPECT_EQ(Second.exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(Second.readAllStandardError())
                    .contains(QStringLiteral("(process %1)").arg(First.processId())));
    EXPECT_TRUE(said.contains("Fill Form"));
}

// An upgrade restarts pcscd: the service started meanwhile waits for it.
class ProgramInstancesWithoutPcscd : public ProgramInstances {
protected:
    // Runs after a failed assertion too, so pcscd is brought back for the tests that follow even
    // when this one stops halfway.
    void TearDown() override {
        ProgramInstances::TearDown();
        std::string why;
        EXPECT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    }
};

TEST_F(ProgramInstancesWithoutPcscd, TheServiceStartedBeforePcscdReadsOnceItComes) {
    pcsc_service::Stop();
    Start(First, {"--service"}, false);
    QString said;
    // Each read takes only what is new, so the pieces are collected in said. A line that arrives
    // in two parts is still found, and so is one that came together with an earlier line.
    const auto saying = [&](const QString& line) {
        return RunEventLoopUntil([&] {
            said += QString::fromUtf8(First.readAllStandardError());
            return said.contains(line);
        });
    };
    ASSERT_TRUE(saying("koraven: PC/SC service is not running; waiting for it."))
        << said.toStdString();
    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    ASSERT_TRUE(saying("koraven: PC/SC service is back.")) << said.toStdString();

    ServiceClient client(Port, kOrigin);
    // The card goes in only after the greeting, so that the client is connected when the read is
    // announced.
    ASSERT_TRUE(client.WaitFor("hello"));
    VirtualCard card("somchai");
    ASSERT_TRUE(client.WaitFor("read.completed")) << said.toStdString();
    EXPECT_EQ(Records().size(), 1);
}

TEST_F(ProgramInstances, ASecondWindowOnTheSameSettingsBringsTheFirstForward) {
    Start(First, {"--no-splash"}, true);
    // Returns the tool's output without its final newline, so window ids can be compared as text.
    // A failed call gives an empty string, which the polling conditions below treat as not ready
    // yet.
    const auto xdotool = [](const QStringList& arguments) {
        QProcess tool;
        tool.start("xdotool", arguments);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    QString window;
    // A newline inside the output means that several windows match. Polling goes on until exactly
    // one id is left, because that id is compared with the active window later.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        window = xdotool({"search", "--onlyvisible", "--name", "KORAVEN 2.3"});
        return !window.isEmpty() && !window.contains('\n');
    }));
    // Another program's window before it, with the keyboard focus.
    QProcess other;
    other.start("zenity", {"--info", "--title=Other program", "--text=other"});
    // The other window must really be active first. Otherwise the later check could pass although
    // the second start brought nothing forward.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        const QString front = xdotool({"getactivewindow"});
        return !front.isEmpty() && front != window &&
               xdotool({"getwindowname", front}) == "Other program";
    }));

    Start(Second, {"--no-splash"}, true);
    // Unlike a second service, which ends with 3, a second window ends with 0.
    ASSERT_TRUE(Second.waitForFinished(10000));
    EXPECT_EQ(Second.exitCode(), 0);
    EXPECT_TRUE(RunEventLoopUntil([&] { return xdotool({"getactivewindow"}) == window; }));
    other.kill();
    other.waitForFinished(5000);

    VirtualCard card("malee");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Records().size() == 1; }, 20000));
    // The count is already 1 here. The extra 1.5 seconds give a duplicate record time to show up
    // before the count is checked again.
    RunEventLoopFor(1500);
    EXPECT_EQ(Records().size(), 1) << "one program, one record";
}
