#include "fillform/key_sender_choice.h"

// A system for which Fill Form has no key sender yet: it says so, in the
// window and in the diagnosis, and types nothing.

namespace {

constexpr const char* kNoSender = "KORAVEN cannot press keys on this system yet";

} // namespace

KeySenderChoice ChooseKeySender(std::string_view, const std::function<void()>&) {
    return NoKeySender(QString::fromUtf8(kNoSender) + QStringLiteral("."));
}

bool ReportKeySynthesis(std::string_view, std::ostream& out) {
    out << "Fill Form key sender: none (" << kNoSender << ").\n"
        << "Key synthesis for Fill Form: not available. Fill Form cannot type into other "
           "programs on this system yet.\n";
    return false;
}
