#include "output/qr_code_widget.h"
#include "tests/output/report/report_test_tools.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage grabbed(QRCodeWidget& qr) {
    qr.resize(156, 156);
    return qr.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool onlyBlackAndWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255)) {
                return false;
            }
        }
    }
    return true;
}

int countPixels(const QImage& image, QRgb colour) {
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
QByteArray decoded(const QImage& image, const QString& name) {
    const QString png = outputFile("qr-" + name + ".png");
    EXPECT_TRUE(image.save(png));
    return runTool("zbarimg", {"--raw", "-q", "-Sbinary", png});
}

} // namespace

TEST(QRCode, TextRoundTripsThroughAScanner) {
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
        qr.setText(QString::fromUtf8(text));
        EXPECT_EQ(qr.text(), QString::fromUtf8(text));
        const QImage image = grabbed(qr);
        EXPECT_EQ(qr.state(), QRCodeWidget::SymbolState::Symbol);
        EXPECT_GE(qr.moduleSize(), 2) << text;
        EXPECT_TRUE(onlyBlackAndWhite(image)) << text;
        EXPECT_EQ(decoded(image, QString::number(++number)), QByteArray(text)) << text;
    }
}

TEST(QRCode, EmptyTextIsAWhiteSquare) {
    QRCodeWidget qr;
    qr.setText("KORAVEN");
    qr.setText(QString());
    const QImage image = grabbed(qr);
    EXPECT_EQ(qr.state(), QRCodeWidget::SymbolState::Empty);
    EXPECT_EQ(countPixels(image, qRgb(255, 255, 255)), 156 * 156);
}

TEST(QRCode, TextTooLongIsCrossedOutInRed) {
    const struct {
        QString text;
        const char* why;
    } cases[] = {
        {QString(3000, u'ก'), "beyond any QR Code symbol"},
        {QString(200000, u'x'), "far beyond"},
        {QString(7000, u'7'), "a symbol larger than the control"},
    };
    QRCodeWidget qr;
    for (const auto& c : cases) {
        qr.setText(c.text);
        const QImage image = grabbed(qr);
        EXPECT_EQ(qr.state(), QRCodeWidget::SymbolState::TooLong) << c.why;
        EXPECT_GT(countPixels(image, qRgb(255, 0, 0)), 300) << c.why;
        EXPECT_TRUE(decoded(image, "too-long").isEmpty()) << c.why;
    }
    qr.setText("KORAVEN");
    EXPECT_EQ(decoded(grabbed(qr), "again"), "KORAVEN");
}
