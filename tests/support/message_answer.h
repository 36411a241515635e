#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// What a message box said when a user answered it.
struct AnsweredMessage {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    bool Answered = false;
};

// Answers the next modal message box, as a user would, with the button of
// that caption, or with its default button when none is named; keeps what
// the box said in `answer`. The watch lives as long as `owner`.
inline void AnswerNextMessage(AnsweredMessage& answer, QObject* owner,
                              const QString& button = QString()) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [&answer, timer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        answer = {box->windowTitle(), box->text(), box->icon(), {}, true};
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* each : box->buttons()) {
            answer.Buttons << each->text();
            if (each->text() == button) {
                chosen = each;
            }
        }
        if (chosen != nullptr) {
            chosen->click();
        } else if (button.isEmpty()) {
            box->accept();
        }
    });
    timer->start(20);
}
