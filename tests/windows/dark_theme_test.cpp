// The windows on a dark desktop theme: every text they show keeps its
// contrast, the colours chosen for the light window included.
#include "tests/support/dialog_test_support.h"
#include "tests/support/qt_wait.h"
#include "windows/about_dialog.h"
#include "windows/main_window.h"
#include "windows/splash_window.h"

#include <QtWidgets>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The colours of KDE's Breeze Dark, which Qt takes from a KDE desktop.
QPalette BreezeDark() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x23, 0x26));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    dark.setColor(QPalette::AlternateBase, QColor(0x1d, 0x1f, 0x22));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Button, QColor(0x29, 0x2c, 0x30));
    dark.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::ToolTipBase, QColor(0x29, 0x2c, 0x30));
    dark.setColor(QPalette::ToolTipText, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    return dark;
}

double Luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text with what lies under it: the commonest colour of
// its area is the ground, the colour that stands out most from it the ink.
double TextContrast(const QImage& area) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            ++counts[area.pixel(x, y) | 0xff000000u];
        }
    }
    const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, Contrast(colour, ground));
    }
    return best;
}

QString TextOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
        return edit->toPlainText();
    }
    return {};
}

// Every shown text of the window whose ink stands out less than 3 : 1 from
// its ground (the least for large text that people with low vision read).
std::vector<std::string> FaintTexts(QWidget& window) {
    const QImage shot = window.grab().toImage();
    std::vector<std::string> faint;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const QString text = TextOf(widget).trimmed();
        if (!widget->isVisible() || text.isEmpty()) {
            continue;
        }
        QWidget* drawn = qobject_cast<QTextEdit*>(widget) != nullptr
                             ? static_cast<QTextEdit*>(widget)->viewport()
                             : widget;
        const QRect area(drawn->mapTo(&window, QPoint(0, 0)), drawn->size());
        const double contrast = TextContrast(shot.copy(area.intersected(shot.rect())));
        if (contrast < 3.0) {
            faint.push_back(widget->objectName().toStdString() + " \"" +
                            text.left(20).toStdString() + "\" " + std::to_string(contrast));
        }
    }
    return faint;
}

class DarkThemeTest : public testing::Test {
protected:
    void SetUp() override { QApplication::setPalette(BreezeDark()); }
    void TearDown() override { QApplication::setPalette(QPalette()); }
};

TEST_F(DarkThemeTest, TheMainWindowsTextsKeepTheirContrast) {
    QTemporaryDir folder;
    TForm1 window((folder.path() + "/koraven.INI").toStdString());
    window.show();
    ASSERT_TRUE(RunEventLoopUntil([&] { return window.isActiveWindow() || window.isVisible(); }));
    RunEventLoopFor(300);
    SaveScreenshot(window, "main_window_dark_theme");
    EXPECT_EQ(FaintTexts(window), std::vector<std::string>{});
    window.hide();
}

TEST_F(DarkThemeTest, TheAboutDialogAndTheSplashKeepTheirContrast) {
    TfrmAbout about;
    ASSERT_TRUE(ShowActive(about));
    EXPECT_EQ(FaintTexts(about), std::vector<std::string>{});
    about.hide();

    TfrmSplash splash;
    ASSERT_TRUE(ShowActive(splash));
    ASSERT_TRUE(
        RunEventLoopUntil([&] { return splash.findChild<QPushButton*>("Button1")->isVisible(); }));
    EXPECT_EQ(FaintTexts(splash), std::vector<std::string>{});
    splash.hide();
}

} // namespace
