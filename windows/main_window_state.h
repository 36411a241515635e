#pragma once

// The main window's modes. The widgets show this
// state and are set from it in one place (TForm1::ShowState); nothing reads a
// mode back from a widget.
struct MainWindowState {
    int RunMode = 0;              // the tag of btRUN: 0 manual, 1 automatic
    bool FillFormMode = false;    // the window waits in the tray
    bool autoForFillForm = false; // Fill Form mode switched manual to automatic
    int TemplateNumber = 0;       // the tag of btnFillform
    bool TemplateHasText = false;

    bool IsAutomatic() const { return RunMode == 1; }
};
