/*
 * Turns the service's events into JSON texts and a client's text into an answer. Each message
 * built here goes through ServiceMessage, which adds the type. AnswerToMessage parses with
 * ParseClientMessage and picks the reply by kind; it keeps no state and learns of readers and
 * reads only through its arguments.
 */
#include "service/service_protocol.h"

#include "output/card_json.h"

#include <QJsonArray>
#include <QJsonDocument>

QByteArray ServiceMessage(const QString& type, QJsonObject fields) {
    // Inserted last, so the type replaces a field of that name: RefusedMessage("busy") gives
    // {"reason":"busy","type":"refused"}.
    fields.insert(QStringLiteral("type"), type);
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

QByteArray HelloMessage(const QStringList& readers) {
    return ServiceMessage(QStringLiteral("hello"),
                          {{"protocol", kProtocolVersion},
                           {"program", QStringLiteral("KORAVEN")},
                           {"programVersion", QStringLiteral(KORAVEN_VERSION)},
                           {"readers", QJsonArray::fromStringList(readers)}});
}

QByteArray StatusMessage(const QStringList& readers, bool reading) {
    return ServiceMessage(QStringLiteral("status"),
                          {{"readers", QJsonArray::fromStringList(readers)}, {"reading", reading}});
}

QByteArray ReadEndMessage(const CardRead& read, bool withPhoto) {
    // IsComplete alone decides between the two messages; End only picks the words of a failure,
    // and every end but NotThaiCard is told as "incomplete". The photo choice matters only for a
    // completed read.
    if (read.IsComplete()) {
        return ServiceMessage(
            QStringLiteral("read.completed"),
            {{"card", CardJson(read, withPhoto)}, {"reader", QString::fromStdString(read.Reader)}});
    }
    const QString reason = read.End == ReadEnd::NotThaiCard ? QStringLiteral("not a Thai ID card")
                                                            : QStringLiteral("incomplete");
    return ServiceMessage(QStringLiteral("read.failed"),
                          {{"reason", reason},
                           {"message", QString::fromStdString(read.Reason)},
                           {"reader", QString::fromStdString(read.Reader)}});
}

QByteArray RefusedMessage(const QString& reason) {
    return ServiceMessage(QStringLiteral("refused"), {{"reason", reason}});
}

ClientRequest ParseClientMessage(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    ClientRequest request;
    // The request still has its starting kind, Malformed, here. Valid JSON that is no object, such
    // as [1], ends the same way.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return request;
    }
    const QJsonObject message = document.object();
    // A type that is missing or no string reads as empty and so ends as Unknown, not Malformed.
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("read")) {
        request.What = ClientRequest::Kind::Read;
    } else if (type == QStringLiteral("status")) {
        request.What = ClientRequest::Kind::Status;
    } else if (type == QStringLiteral("token")) {
        request.What = ClientRequest::Kind::Token;
        // A token that is no string becomes empty, just as a missing one does.
        request.Token = message.value(QStringLiteral("token")).toString();
    } else {
        request.What = ClientRequest::Kind::Unknown;
    }
    return request;
}

std::optional<QByteArray> AnswerToMessage(const QString& text, const QStringList& readers,
                                          bool reading, const std::function<bool()>& requestRead) {
    const ClientRequest request = ParseClientMessage(text);
    switch (request.What) {
    case ClientRequest::Kind::Read:
        // requestRead is called for this kind only, and the call itself asks for the read; a read
        // that starts gets no answer here.
        if (requestRead()) {
            return std::nullopt;
        }
        return ServiceMessage(QStringLiteral("read.failed"),
                              {{"reason", QStringLiteral("refused")},
                               {"message", QStringLiteral("A read is running, or no reader holds "
                                                          "a card ready to read.")}});
    case ClientRequest::Kind::Status:
        return StatusMessage(readers, reading);
    // A token from a client already admitted is passed over without an error.
    case ClientRequest::Kind::Token:
        return std::nullopt;
    case ClientRequest::Kind::Malformed:
    case ClientRequest::Kind::Unknown:
        break;
    }
    return ServiceMessage(QStringLiteral("error"),
                          {{"reason", request.What == ClientRequest::Kind::Malformed
                                          ? QStringLiteral("malformed message")
                                          : QStringLiteral("unknown request")}});
}
