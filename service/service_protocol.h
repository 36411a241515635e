#pragma once

#include "card/card_read.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The messages of the local service: JSON objects, each with its "type".
// The version goes up when a message changes in a way a client would notice.
inline constexpr int kProtocolVersion = 1;

// One message as sent: compact JSON of the fields with the type added.
QByteArray ServiceMessage(const QString& type, QJsonObject fields = {});

// The first message to an admitted client: protocol and program versions
// and the readers of the window's list.
QByteArray HelloMessage(const QStringList& readers);
QByteArray StatusMessage(const QStringList& readers, bool reading);
// "read.completed" with the card, or "read.failed" with the reason in words
// ("incomplete", "not a Thai ID card") and the read's own explanation.
QByteArray ReadEndMessage(const CardRead& read, bool withPhoto);
// To a client whose request or connection is refused.
QByteArray RefusedMessage(const QString& reason);

// What a client asks for.
struct ClientRequest {
    enum class Kind { Read, Status, Token, Malformed, Unknown };
    Kind What = Kind::Malformed;
    QString Token; // with Kind::Token
};
ClientRequest ParseClientMessage(const QString& text);

// The service's answer to a message of an admitted client, nothing when it
// sends none. `requestRead` asks for a read and says whether one starts; the
// readers and whether a read runs go into a status.
std::optional<QByteArray> AnswerToMessage(const QString& text, const QStringList& readers,
                                          bool reading, const std::function<bool()>& requestRead);
