/*
 * Reads the computer's local date and time through Qt and converts them to the program's own
 * types, with a fresh reading at each call.
 */
#include "output/current_moment.h"

#include <QDate>
#include <QTime>

CalendarDate CurrentDate() {
    const QDate today = QDate::currentDate();
    return CalendarDate{std::chrono::year(today.year()),
                        std::chrono::month(static_cast<unsigned>(today.month())),
                        std::chrono::day(static_cast<unsigned>(today.day()))};
}

std::string CurrentTimeText() {
    return QTime::currentTime().toString(QStringLiteral("hh:mm")).toStdString();
}
