#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

// A control of a window, found by its object name as a user's tools find it.
template <typename T> T* Find(const QObject& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}
