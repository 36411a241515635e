#pragma once

#include "fillform/key_sender.h"

#include <functional>
#include <ostream>
#include <string_view>

// The key sender of Fill Form on this system. CMake builds one of its
// twins: key_sender_choice.cpp chooses among the Linux desktops' senders
// (key_sender_plan.h), no_key_sender_choice.cpp stands for a system that
// has none yet.

// The sender of the setting KEYSENDER in this session, with the clipboard it
// pastes from, or why there is none. A sender that asks the user first calls
// `beforeConsent` just before its dialog appears.
KeySenderChoice ChooseKeySender(
    std::string_view setting, const std::function<void()>& beforeConsent = [] {});

// Writes which sender Fill Form would use with the setting and whether it can
// press keys, in lines for the diagnosis; true when it can. Nothing is
// pressed, and no desktop is asked for consent.
bool ReportKeySynthesis(std::string_view setting, std::ostream& out);
