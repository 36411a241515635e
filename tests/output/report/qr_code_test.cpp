/*
 * Draws the QR code control into an image without showing it and reads the image back with the
 * scanner zbarimg. Each test sets a text, grabs the picture at a fixed size, and then compares the
 * control's state with what the pixels and the scanner say. One control is used for several texts
 * in a row, so a symbol left over from an earlier text would show up as a failure.
 */
#include "output/qr_code_widget.h"
#include "tests/support/report_test_tools.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage Grabbed(QRCodeWidget& qr) {
    // The fixed size matters, because whether a symbol fits depends on it. The tests therefore ask
    // for the state after grabbing.
    qr.resize(156, 156);
    // RGB32 pixels are opaque, so they compare equal to qRgb values.
    return qr.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool OnlyBlackAndWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Any grey or coloured pixel means smoothed or scaled edges, which make small modules
            // harder to scan.
            if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255)) {
                return false;
            }
        }
    }
    return true;
}

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour;
        }
    }
    return count;
}

// What a scanner reads from the image, saved as qr-<name>.png in the build
// folder; zbarimg gives the symbol's bytes unchanged with -Sbinary.
QByteArray Decoded(const QImage& image, const QString& name) {
    const QString png = OutputFile("qr-" + name + ".png");
    EXPECT_TRUE(image.save(png));
    return RunTool("zbarimg", {"--raw", "-q", "-Sbinary", png});
}

} // namespace

TEST(QRCode, TextRoundTripsThroughAScanner) {
    // Besides plain text these cover Thai in UTF-8, a single character and a leading blank that
    // must survive the scan.
    const char* texts[] = {
        "KORAVEN",
        "3-4099-00123-45-1",
        "99 หมู่ที่ 5 ถนนมิตรภาพ ตำบลในเมือง อำเภอเมืองขอนแก่น จังหวัดขอนแก่น",
        "-",
        " Date of Birth 15 Apr. 1987",
    };
    QRCodeWidget qr;
    int number = 0;
    for (const char* text : texts) {
        qr.SetText(QString::fromUtf8(text));
        EXPECT_EQ(qr.Text(), QString::fromUtf8(text));
        const QImage image = Grabbed(qr);
        EXPECT_EQ(qr.State(), QRCodeWidget::SymbolState::Symbol);
        EXPECT_GE(qr.ModuleSize(), 2) << text;
        EXPECT_TRUE(OnlyBlackAndWhite(image)) << text;
        // The running number gives each text its own picture file, so all of them can be looked at
        // after a failure.
        EXPECT_EQ(Decoded(image, QString::number(++number)), QByteArray(text)) << text;
    }
}

TEST(QRCode, EmptyTextIsAWhiteSquare) {
    QRCodeWidget qr;
    // A symbol is set first, so the empty text has to clear it and not merely start out blank.
    qr.SetText("KORAVEN");
    qr.SetText(QString());
    const QImage image = Grabbed(qr);
    EXPECT_EQ(qr.State(), QRCodeWidget::SymbolState::Empty);
    EXPECT_EQ(CountPixels(image, qRgb(255, 255, 255)), 156 * 156);
}

TEST(QRCode, TextTooLongIsCrossedOutInRed) {
    // 3000 Thai letters take 9000 bytes in UTF-8, and a QR code holds at most 2953. 7000 digits do
    // fit the standard, but only in its largest symbol of 177 modules a side, more than the 156
    // pixels available.
    const struct {
        QString Text;
        const char* Why;
    } cases[] = {
        {QString(3000, u'ก'), "beyond any QR Code symbol"},
        {QString(200000, u'x'), "far beyond"},
        {QString(7000, u'7'), "a symbol larger than the control"},
    };
    QRCodeWidget qr;
    for (const auto& c : cases) {
        qr.SetText(c.Text);
        const QImage image = Grabbed(qr);
        EXPECT_EQ(qr.State(), QRCodeWidget::SymbolState::TooLong) << c.Why;
        // A single diagonal one pixel wide would have only 156 red pixels, so the mark must be
        // bolder than that.
        EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 300) << c.Why;
        EXPECT_TRUE(Decoded(image, "too-long").isEmpty()) << c.Why;
    }
    // A text that was too long must not keep the control from drawing the next one.
    qr.SetText("KORAVEN");
    EXPECT_EQ(Decoded(Grabbed(qr), "again"), "KORAVEN");
}
