// A client's message to the local service: parsed, and answered as the
// service answers it, the answer being one JSON object with its type.

#include "service/service_checks.h"
#include "service/service_protocol.h"
#include "tests/fuzz/fuzz_support.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QStringList kReaders = {QStringLiteral("Reader 0"), QStringLiteral("ตัวอ่าน 1")};

void CheckAnswer(const QString& text, bool readStarts) {
    // The callback takes the place of starting a read, its result fixed by the caller, so both
    // outcomes run without a reader.
    const std::optional<QByteArray> answer =
        AnswerToMessage(text, kReaders, false, [readStarts] { return readStarts; });
    const ClientRequest request = ParseClientMessage(text);
    // A token message gets no answer, and neither does a read that starts. A read that cannot
    // start must be answered, so the same text may be silent in one call and answered in the
    // other.
    const bool silent = request.What == ClientRequest::Kind::Token ||
                        (request.What == ClientRequest::Kind::Read && readStarts);
    FuzzCheck(answer.has_value() != silent, "a message is answered unless it needs no answer");
    if (!answer) {
        return;
    }
    FuzzCheck(answer->size() <= kMaxMessageBytes, "an answer fits a client's message size");
    const QJsonDocument parsed = QJsonDocument::fromJson(*answer);
    FuzzCheck(parsed.isObject() && parsed.object().value(QStringLiteral("type")).isString(),
              "an answer is a JSON object with its type");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The text goes through twice because the outcome of a read request depends on the callback;
    // for other kinds the expected silence is the same both times.
    CheckAnswer(text, false);
    CheckAnswer(text, true);
    const ClientRequest request = ParseClientMessage(text);
    if (request.What == ClientRequest::Kind::Token) {
        FuzzCheck(TokenMatches(request.Token, request.Token), "a token matches itself");
    }
    return 0;
}
