// The card's answers to a whole read: the fuzz input is cut into answers,
// each a length byte and then that many bytes of data and status word as the
// reader returns them; a length byte 0xFF is an exchange that fails, and
// every exchange after the input's end fails as with a card pulled out. The
// record read goes on to everything made of it.

#include "card/reading_sequence.h"
#include "fillform/template_player.h"
#include "output/card_json.h"
#include "output/jpeg_image.h"
#include "output/log_line.h"
#include "output/result_display.h"
#include "pcsc/reader.h"
#include "settings/settings.h"
#include "settings/template_items.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/recording_playback.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace {

// Simulates a card whose answers all come from the fuzz input: CardAnswers cuts the input, and the
// exchange function hands out the next piece whatever command was sent. An input not detected as a
// Thai ID card ends there; otherwise the fields and then the photo are read from the remaining
// answers. The completed record goes through the derived texts, the log lines, the JSON and a
// playback, with FuzzCheck holding the last three to rules for any card content. The log lines are
// checked once more after the ages are recomputed.
constexpr std::uint8_t kFailedExchange = 0xFF;

class CardAnswers {
public:
    explicit CardAnswers(std::string_view input) : Left(input) {}

    ApduAnswer Next() {
        // Both cases return a default ApduAnswer, which stands for a failed exchange. The marker
        // byte is used up, while an empty input stays empty, so every further call fails too;
        // remove_prefix must not go past the end, hence the 0.
        if (Left.empty() || static_cast<std::uint8_t>(Left.front()) == kFailedExchange) {
            Left.remove_prefix(Left.empty() ? 0 : 1);
            return ApduAnswer();
        }
        // The length is limited to what follows the length byte: a 10 with 4 bytes after it gives
        // 4. The cast matters where char is signed, since 0x90 would otherwise turn into a huge
        // size and swallow the rest of the input.
        const std::size_t length =
            std::min<std::size_t>(static_cast<std::uint8_t>(Left.front()), Left.size() - 1);
        ApduAnswer answer;
        answer.Failed = false;
        answer.Data.assign(Left.begin() + 1, Left.begin() + 1 + static_cast<long>(length));
        CutStatusWord(answer.Data, length, answer.StatusWord);
        // The extra one is the length byte itself, so even an answer without data moves on to the
        // next length byte.
        Left.remove_prefix(1 + length);
        return answer;
    }

private:
    // The part not handed out yet. It is only a view, so the input has to outlive this object.
    std::string_view Left;
};

// Every style the settings file can hold, each varied on its own around the
// defaults, values outside the known ranges included.
std::vector<OutputStyles> EveryStyle() {
    // One style at a time makes 16 + 5 + 7 + 5 = 33 entries, where all combinations would be 2800
    // for each input.
    std::vector<OutputStyles> styles;
    for (int date = -1; date <= 6; ++date) {
        for (bool thai : {false, true}) {
            styles.push_back({.DateStyle = date, .thaiCalendar = thai});
        }
    }
    for (int cid = -1; cid <= 3; ++cid) {
        styles.push_back({.CidStyle = cid});
    }
    for (int sex = -1; sex <= 5; ++sex) {
        styles.push_back({.SexForm = sex});
    }
    for (int type = -1; type <= 3; ++type) {
        styles.push_back({.DataType = type});
    }
    return styles;
}

// Puts a [TAB] after every field key and a [CRLF] at the end, so that playback has to paste and
// press keys in turn.
std::string EveryKeyTemplate() {
    std::vector<std::string> items;
    for (std::string_view key : kFieldKeys) {
        items.emplace_back(key);
        items.emplace_back("[TAB]");
    }
    items.emplace_back("[CRLF]");
    return JoinTemplate(items);
}

// The texts are thrown away: this only shows that the functions get through any record in any of
// these styles, with a default date as well.
void CheckDerivedTexts(const ThaiNationalID& record) {
    for (const OutputStyles& styles : EveryStyle()) {
        for (std::string_view key : kFieldKeys) {
            fieldText(record, key, styles);
        }
        DisplayTexts(record, styles.CidStyle, styles.DateStyle, CalendarDate{});
    }
}

void CheckLogLines(const ThaiNationalID& record, const std::string& templateText) {
    // The header is counted by commas whatever the splitter, while each line below is counted by
    // its own separator.
    const std::size_t headerColumns = CountColumns(kLogHeader, ',');
    const std::size_t templateKeys = FieldKeyCount(templateText);
    for (int splitter = 0; splitter <= 3; ++splitter) {
        LogLineSettings settings;
        settings.Separator = FieldSeparatorFor(splitter);
        settings.DataFolder = "/data";
        const char separator = settings.Separator.front();
        // A field value that let the separator through unchanged would raise the count and fail
        // here.
        FuzzCheck(CountColumns(buildLogLine(record, settings, true), separator) == headerColumns,
                  "a log line has as many columns as the header");
        FuzzCheck(CountColumns(buildLogLine(record, settings, false), separator) ==
                      headerColumns - 1,
                  "a log line without the photo has one column less than the header");
        // With a separator after each value, two keys give two separators and so three columns,
        // the last one empty.
        FuzzCheck(CountColumns(buildTemplateLogLine(templateText, record, settings),
                               separator) == templateKeys + 1,
                  "a template log line has a column for each key and ends with a separator");
    }
}

void CheckJson(const CardRead& read) {
    const QByteArray text = QJsonDocument(CardJson(read, true)).toJson();
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
    FuzzCheck(error.error == QJsonParseError::NoError && parsed.isObject(),
              "the card's JSON parses as an object");
    const QJsonObject card = parsed.object();
    for (auto field = card.begin(); field != card.end(); ++field) {
        // Nested arrays and objects are refused, which keeps the JSON flat for its readers.
        FuzzCheck(field->isString() || field->isDouble() || field->isBool() || field->isNull(),
                  "every field of the card's JSON is a string, number, boolean or null");
    }
}

void CheckPlayback(const ThaiNationalID& record, const std::string& templateText,
                   const QImage& photo) {
    PlaybackRecord keys;
    RecordingKeySender sender(keys);
    RecordingClipboard clipboard(keys);
    // The wait function does nothing, so the player's waits do not slow the fuzzing down.
    TemplatePlayer player(sender, clipboard, [](int) {});
    player.playTemplate(templateText, record, OutputStyles{}, PlaybackPhoto{true, photo});
    const auto count = [&keys](std::string_view prefix) {
        return std::count_if(keys.begin(), keys.end(), [prefix](const std::string& line) {
            return line.starts_with(prefix);
        });
    };
    // A key left down would stay pressed for the program that receives the keys. Only the totals
    // are compared, not the order or which key it was.
    FuzzCheck(count("down ") == count("up "), "every key pressed is let go");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CardAnswers answers(InputText(data, size));
    const ExchangeFunction exchange = [&answers](const std::string&) { return answers.Next(); };
    // The detection takes its answers from the same input, so what it used is gone when the fields
    // are read.
    if (DetectCardType(exchange) != kThaiIdCard) {
        return 0;
    }
    // Both reads share this form and the same run of answers, so swapping them would change what
    // an input means.
    GetResponseForm form;
    FieldsRead fields = ReadCardFields(exchange, form);
    const PhotoRead photo = ReadPhotoBytes(exchange, form, [](int) {});

    CardRead read;
    read.Record = std::move(fields.Record);
    // A fixed date, time and set of texts make an input behave the same on any day. One text holds
    // a comma, the character the log header is split by.
    CompleteRecord(read.Record, ReadMoment{std::chrono::year{2024} / 3 / 3,
                                           "09:05",
                                           AgeMode::YearsAndMonths,
                                           {"c1", "", "c,3", ""}});
    // Used without asking whether the photo was read to its end, so the JSON and the playback also
    // meet bytes that are no proper picture.
    read.Photo = photo.Bytes;
    CheckDerivedTexts(read.Record);
    const std::string templateText = EveryKeyTemplate();
    CheckLogLines(read.Record, templateText);
    CheckJson(read);
    CheckPlayback(read.Record, templateText, DecodeJpeg(photo.Bytes).ValueOrEmpty());
    // Another age mode rewrites the ages in the same record, and the column counts have to hold
    // for these as well.
    RecomputeAges(read.Record, AgeMode::RoundedUp, std::chrono::year{2024} / 3 / 3);
    CheckLogLines(read.Record, templateText);
    return 0;
}
