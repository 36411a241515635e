#include "fake_pcsc_control.h"

#include "hex.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

std::string FakePcscPath(const std::string& name) {
    return std::string(KORAVEN_FAKE_PCSC_DIR) + "/" + name + ".so";
}

FakePcscControl::FakePcscControl()
    : Handle(dlopen(FakePcscPath("fake_pcsc_full").c_str(), RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(Handle, nullptr) << dlerror();
    Entry<decltype(FakePcsc_Reset)>("FakePcsc_Reset")();
}

FakePcscControl::~FakePcscControl() {
    if (Handle != nullptr) {
        dlclose(Handle);
    }
}

std::string FakePcscControl::Path() const {
    return FakePcscPath("fake_pcsc_full");
}

template <typename Function> Function* FakePcscControl::Entry(const char* name) {
    return reinterpret_cast<Function*>(dlsym(Handle, name));
}

void FakePcscControl::SetTransmitAnswer(const std::string& hex, long result) {
    const TBytes bytes = HexToBytes(hex);
    Entry<decltype(FakePcsc_SetTransmitAnswer)>("FakePcsc_SetTransmitAnswer")(bytes.data(),
                                                                              bytes.size(), result);
}

void FakePcscControl::SetActiveProtocol(unsigned long protocol) {
    Entry<decltype(FakePcsc_SetActiveProtocol)>("FakePcsc_SetActiveProtocol")(protocol);
}

int FakePcscControl::TransmitCount() {
    return Entry<decltype(FakePcsc_TransmitCount)>("FakePcsc_TransmitCount")();
}
