/*
 * Runs a fixed series of checks and writes each outcome as text to the caller's stream. One
 * Findings object is passed by reference through the checks that can fail, and what it has kept at
 * the end becomes the return value. The PC/SC check goes from library to service to readers and
 * stops at the first stage that fails, while the remaining checks run whatever came before.
 * Privacy, port and origin warnings are text only and leave the result alone. The settings file is
 * read afresh by each check that needs it.
 */
#include "app/diagnosis.h"

#include "app/program_files.h"
#include "fillform/key_sender_choice.h"
#include "output/library_versions.h"
#include "output/privacy_check.h"
#include "pcsc/errortext.h"
#include "pcsc/hex.h"
#include "pcsc/raw.h"
#include "pcsc/reader.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/pcsc_api.h"
#include "platform/pcsc_library.h"
#include "platform/utf8_path.h"
#include "service/local_service.h"
#include "service/service_checks.h"
#include "settings/service_settings.h"
#include "settings/settings.h"
#include "settings/settings_data_folder.h"

#include <QStandardPaths>
#include <QTcpServer>

#include <vector>

namespace {

// An error text inside parentheses, without its own final full stop.
std::string InParentheses(std::string text) {
    // The test for an empty text comes first because back() needs at least one character. One full
    // stop goes at most: "No service." becomes " (No service)", and the caller then ends the
    // sentence itself.
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return " (" + text + ")";
}

class Findings {
public:
    // Keeps the problem of the smallest code, the one to fix first.
    void Fail(DiagnosisResult problem) {
        // Fine is 0, below every problem's code, so the comparison alone would never let a first
        // problem in. With NoThaiFont (6) kept, NotWritable (4) replaces it, and a later
        // NoKeySynthesis (5) changes nothing.
        if (Worst == DiagnosisResult::Fine || problem < Worst) {
            Worst = problem;
        }
    }
    DiagnosisResult Result() const { return Worst; }

private:
    DiagnosisResult Worst = DiagnosisResult::Fine;
};

// UpdateStatus has to run first, since State and Atr are read from the reader object afterwards.
// The switch is reached only when HoldsCard has turned the state down. A mute card or an unknown
// state is told in the text but is not counted as a problem.
std::string CardText(TPCSCReader& reader) {
    reader.UpdateStatus();
    if (HoldsCard(reader.State)) {
        return "a card, answer to reset " + BytesToHex(reader.Atr);
    }
    switch (reader.State) {
    case rsNoCard:
        return "no card";
    case rsBadCard:
        return "a card that does not answer (mute, or inserted the wrong way "
               "round)";
    default:
        return "state unknown";
    }
}

// Needs an established context, which stays the caller's to release. The empty list decides the
// outcome, not the result code, so a listing that failed and brought no names also ends as
// NoReader.
void ReportReaders(TPCSCRaw& raw, SCARDCONTEXT context, std::ostream& out, Findings& findings) {
    std::vector<std::string> names;
    const scard::Result listed = ListReaderNamesOnce(raw, context, names);
    if (names.empty()) {
        out << "Card readers: none";
        // Having no readers is a plain answer that "none" already covers; any other code gets its
        // error text added.
        if (listed != scard::E_NO_READERS_AVAILABLE) {
            out << InParentheses(ErrorText(listed));
        }
        out << ". Connect a reader; its driver (for most readers the package "
               "libccid) must be "
               "installed.\n";
        findings.Fail(DiagnosisResult::NoReader);
        return;
    }
    out << "Card readers: " << names.size() << "\n";
    for (const std::string& name : names) {
        TPCSCReader reader(name, raw);
        out << "  reader \"" << name << "\": " << CardText(reader) << "\n";
    }
}

// Each stage needs the one before it, hence the early returns. They all come before a context
// exists, so the single release at the end is enough.
void ReportPcsc(std::ostream& out, Findings& findings) {
    const std::string library = TPCSCRaw::DefaultLibraryName();
    TPCSCRaw raw(library);
    if (!raw.Load()) {
        out << "PC/SC library: \"" << library << "\" cannot be loaded. "
            << platform::kPcscLibraryHint << "\n";
        findings.Fail(DiagnosisResult::NoPcscLibrary);
        return;
    }
    out << "PC/SC library: \"" << library << "\" loaded.\n";
    SCARDCONTEXT context = 0;
    const scard::Result result =
        raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &context);
    // Refused access is told apart from other failures only because its remedy differs; both count
    // as NoPcscService.
    if (result == scard::E_NO_ACCESS) {
        out << "PC/SC service: refused access by the system's access policy for smart cards "
            << platform::kPcscAccessHint << "\n";
        findings.Fail(DiagnosisResult::NoPcscService);
        return;
    }
    if (result != scard::S_SUCCESS) {
        out << "PC/SC service: does not answer" << InParentheses(ErrorText(result)) << ". "
            << platform::kPcscServiceHint << "\n";
        findings.Fail(DiagnosisResult::NoPcscService);
        return;
    }
    out << "PC/SC service: answers.\n";
    ReportReaders(raw, context, out, findings);
    // The readers are reported through this context, so it can be released only after
    // ReportReaders has returned.
    raw.ReleaseContext(context);
}

// Which sender Fill Form will use and why, then whether it can press keys.
void ReportKeys(const CommandLine& line, std::ostream& out, Findings& findings) {
    if (!ReportKeySynthesis(ReadMainSettings(SettingsFileOf(line), {}).Value.KEYSENDER, out)) {
        findings.Fail(DiagnosisResult::NoKeySynthesis);
    }
}

// The windows' texts are Thai: without a font that has Thai letters each
// shows as a row of empty boxes.
void ReportThaiFont(std::ostream& out, Findings& findings) {
    const std::vector<std::string> families = platform::ThaiFontFamilies();
    if (families.empty()) {
        out << "Thai font: none; every Thai text shows as empty boxes. Install the "
               "package "
               "fonts-thai-tlwg.\n";
        findings.Fail(DiagnosisResult::NoThaiFont);
        return;
    }
    out << "Thai font: installed (" << families.front();
    // The first family is named and the others are counted: with three installed, the line ends in
    // "and 2 more".
    if (families.size() > 1) {
        out << " and " << families.size() - 1 << " more";
    }
    out << ").\n";
}

// A file can be written when it exists and is writable, or when the nearest
// existing folder above it is.
bool CanWrite(std::filesystem::path path) {
    std::error_code error;
    // The path is a copy that climbs one folder at a time. For /a/b/c.ini with only /a present, it
    // is /a that gets tested. A query that fails gives false through the error code instead of
    // throwing, so the climb goes on.
    while (!path.empty() && !std::filesystem::exists(path, error)) {
        const auto parent = path.parent_path();
        // A root folder is its own parent; without this stop the loop would never end if even the
        // root were reported missing.
        if (parent == path) {
            break;
        }
        path = parent;
    }
    return !path.empty() && platform::CanWrite(platform::Utf8Path(path));
}

void ReportPlace(const char* what, const std::filesystem::path& place, std::ostream& out,
                 Findings& findings) {
    const bool writable = CanWrite(place);
    out << what << ": " << platform::Utf8Path(place)
        << (writable ? " (writable)" : " (NOT writable)") << ".\n";
    if (!writable) {
        findings.Fail(DiagnosisResult::NotWritable);
    }
}

void ReportFiles(const CommandLine& line, std::ostream& out, Findings& findings) {
    const std::filesystem::path settingsFile = SettingsFileOf(line);
    ReportPlace("Settings file", settingsFile, out, findings);
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    const auto main = ReadMainSettings(settingsFile, documents);
    // The folder tested is the one resolved from PATH and the documents folder, not the raw
    // setting.
    const std::string dataFolder = ResolveDataFolder(main.Value.PATH, documents);
    ReportPlace("Data folder", platform::PathOfUtf8(dataFolder), out, findings);
    for (const std::string& warning : PrivacyWarnings(
             dataFolder, settingsFile, ReadServiceSettings(settingsFile).Value.HoldsAToken())) {
        out << "Warning: " << warning << "\n";
    }
}

// The service's port, when the service is on: a program that holds it first
// may pose as the service. (Taken by KORAVEN itself when it runs.)
void ReportService(const CommandLine& line, std::ostream& out) {
    // No Findings object comes in here, so a taken port or a doubtful origin cannot change the
    // exit code.
    const ServiceSettings settings = ReadServiceSettings(SettingsFileOf(line)).Value;
    if (!settings.ENABLED) {
        return;
    }
    out << "Local service: port " << settings.PORT << ".\n";
    const auto port = static_cast<quint16>(settings.PORT);
    // The two loopback addresses are tried separately because a port can be free on one and taken
    // on the other.
    for (const QHostAddress& address :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        // Listening for real is the test. The probe lives for one pass of the loop, and its
        // destructor gives the port back.
        QTcpServer probe;
        if (!probe.listen(address, port)) {
            out << "Warning: " << PortProblem(address, port, probe.errorString()).toStdString()
                << " (No problem if that program is KORAVEN itself.)\n";
        }
    }
    for (const QString& warning :
         OriginWarnings(AllowedOrigins(QString::fromStdString(settings.ORIGINS)))) {
        out << "Warning: " << warning.toStdString() << "\n";
    }
}

} // namespace

// The order of these calls is the order of the report's text; the result does not depend on it,
// because Findings compares codes.
DiagnosisResult Diagnose(const CommandLine& line, std::ostream& out) {
    out << "KORAVEN " << KORAVEN_VERSION << " (" << OutputLibraryVersions() << ", "
        << platform::kPcscHeaders << ")\n";
    Findings findings;
    ReportPcsc(out, findings);
    ReportKeys(line, out, findings);
    ReportThaiFont(out, findings);
    ReportFiles(line, out, findings);
    ReportService(line, out);
    out << (findings.Result() == DiagnosisResult::Fine ? "All is well.\n"
                                                       : "Problems found; see above.\n");
    return findings.Result();
}
