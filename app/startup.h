#pragma once

#include "app/command_line.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <functional>

// The template designer as start-up creates it: its window, a hidden child of
// the main window kept until the program ends, and how to show it modally for
// a template number (returning when it has closed).
struct TemplateDesigner {
    QWidget* Window = nullptr;
    std::function<void(int templateNumber)> Open;
};

using TemplateDesignerFactory =
    std::function<TemplateDesigner(const std::filesystem::path& settingsFile, QWidget* mainWindow)>;

// The application title while the program starts, until the main window
// gives its own caption.
inline constexpr const char* kStartupTitle = "KORAVEN Professional";

// The program from start to end: Qt's own words in Thai, the title, the
// splash screen (unless `--no-splash`), then the main window `TForm1`, the
// about dialog, the template designer and the options dialog in this order,
// and the message loop. The settings file is found and read only after the splash has
// closed. The dialogs are children of the main window, named "frmAbout",
// "frmMacro" and "frmOption". Returns the loop's exit code, or 2 for a
// command line that was not understood.
int RunKoraven(QApplication& app, const CommandLine& line,
               const TemplateDesignerFactory& createDesigner = {});
