// Read time against the physical limit: the card answers at the pace of a
// real card line, and the time from the card played in to the record in
// Data.txt and to the saved photo is set beside the wire time of the
// exchanges counted in the card's trace plus the program's fixed waits.

#include "bench/benches.h"
#include "bench/folder_watch.h"
#include "bench/program.h"
#include "bench/vcard_trace.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kDataWait = 1.0;  // before the data stage
constexpr double kPhotoWait = 0.5; // before the photo stage
constexpr double kPoll = 0.1;      // one pass of the reader monitor

struct Stages {
    std::vector<TraceLine> Data;  // SELECT, reads and GET RESPONSE
    std::vector<TraceLine> Photo; // from the first photo piece on
    // Both times are in microseconds; 0 means that the trace held no such line.
    long long Inserted = 0;
    long long ServiceSaw = 0; // the service's first message to the card
};

// Sorts the trace lines into the two stages by their order. The photo flag stays set once the
// first photo piece is met, so later exchanges count as photo even if they are not pieces
// themselves, such as a GET RESPONSE. Only the first control line sets ServiceSaw, as later ones
// say nothing about when the card was noticed.
Stages Split(const std::vector<TraceLine>& trace) {
    Stages stages;
    bool photo = false;
    for (const auto& line : trace) {
        if (line.event == "inserted") {
            stages.Inserted = line.at;
        } else if (line.event == "control" && stages.ServiceSaw == 0) {
            stages.ServiceSaw = line.at;
        } else if (line.event == "apdu") {
            photo = photo || IsPhotoPiece(line);
            (photo ? stages.Photo : stages.Data).push_back(line);
        }
    }
    return stages;
}

double Ms(long long from, long long to) {
    return static_cast<double>(to - from) / 1000.0;
}

// The ratios are measured time over limit, so 1.0 is a read exactly at the limit. They keep their
// 0 unless Complete is set, while the exchange counts are filled in for incomplete reads too.
struct Run {
    double DataRatio = 0;
    double PhotoRatio = 0;
    std::size_t DataExchanges = 0;
    std::size_t PhotoExchanges = 0;
    bool Complete = false;
};

// Splits the read into consecutive spans, each starting where the one before ended, except that
// the SELECT exchange itself is not printed. The data stage must not be empty, since its front is
// used unchecked; MeasureOne returns before this call when it is.
void PrintBreakdown(const Stages& s, const ReadTimes& t) {
    const auto& d = s.Data;
    const auto& p = s.Photo;
    std::printf("    service saw the card %.1f ms after insertion; SELECT %.1f ms later\n",
                Ms(s.Inserted, s.ServiceSaw), Ms(s.ServiceSaw, d.front().at));
    if (d.size() > 1) {
        std::printf("    SELECT answered -> first read %.1f ms; data exchanges %.1f ms; "
                    "last answer -> Data.txt %.1f ms\n",
                    Ms(d.front().answeredAt, d[1].at), Ms(d[1].at, d.back().answeredAt),
                    Ms(d.back().answeredAt, t.record));
    }
    if (!p.empty()) {
        std::printf("    Data.txt -> first piece %.1f ms; photo exchanges %.1f ms; "
                    "last answer -> photo saved %.1f ms\n",
                    Ms(t.record, p.front().at), Ms(p.front().at, p.back().answeredAt),
                    Ms(p.back().answeredAt, t.photo));
    }
}

Run MeasureOne(Program& program, const std::string& traceFile, int baud, int number,
               bool quickRead) {
    // The watch has to come before the card: constructing the card starts the read, and the watch
    // must already be listening when Data.txt and the photo are written.
    FolderWatch watch(program.LogFolder());
    VirtualCard card("somchai", pcsc_service::kPort0,
                     "--trace " + traceFile + " --baud " + std::to_string(baud));
    const ReadTimes times = AwaitRead(watch);
    // The card is pulled before the trace is read, so the trace is taken after the read is over,
    // and the next run starts with an empty reader.
    PullAndSettle(card);
    Run run;
    const Stages s = Split(ReadTrace(traceFile));
    run.DataExchanges = s.Data.size();
    run.PhotoExchanges = s.Photo.size();
    // Without an insertion time or any data exchange there is nothing to measure from, so the read
    // is returned with its counts but without ratios.
    if (times.record < 0 || times.photo < 0 || s.Data.empty() || s.Inserted == 0) {
        std::printf("  read %d: incomplete (record %s, photo %s)\n", number,
                    times.record < 0 ? "missing" : "seen", times.photo < 0 ? "missing" : "seen");
        return run;
    }
    const double dataWire = WireSeconds(s.Data, baud);
    const double photoWire = WireSeconds(s.Photo, baud);
    // A normal read is allowed the fixed wait, a quick read the time the service took to see the
    // card. With 1.5 s on the wire the normal limit is 1.5 + 1.0 + 0.1 = 2.6 s; a quick read whose
    // card was seen after 0.2 s gets 0.2 + 1.5 + 0.1 = 1.8 s.
    const double dataLimit = quickRead ? Ms(s.Inserted, s.ServiceSaw) / 1000 + dataWire + kPoll
                                       : dataWire + kDataWait + kPoll;
    // The photo limit builds on the data limit because both are measured from insertion. With 6 s
    // of photo on the wire, the 2.6 s above become 9.1 s, and the 1.8 s of the quick read become
    // 7.8 s.
    const double photoLimit = dataLimit + (quickRead ? 0 : kPhotoWait) + photoWire;
    const double toRecord = Ms(s.Inserted, times.record) / 1000;
    const double toPhoto = Ms(s.Inserted, times.photo) / 1000;
    run.DataRatio = toRecord / dataLimit;
    run.PhotoRatio = toPhoto / photoLimit;
    run.Complete = true;
    std::printf("  read %d: record %.3f s / limit %.3f s = %.3f; photo %.3f s / limit %.3f s = "
                "%.3f; exchanges %zu + %zu (wire %.3f s + %.3f s)\n",
                number, toRecord, dataLimit, run.DataRatio, toPhoto, photoLimit, run.PhotoRatio,
                run.DataExchanges, run.PhotoExchanges, dataWire, photoWire);
    PrintBreakdown(s, times);
    return run;
}

// Lists the count of each run rather than a sum, as in "15,15,14", so that a single deviating read
// stays visible in the table.
std::string Counts(const std::vector<Run>& runs, bool photo) {
    std::string text;
    for (const auto& run : runs) {
        text += (text.empty() ? "" : ",") +
                std::to_string(photo ? run.PhotoExchanges : run.DataExchanges);
    }
    return text;
}

} // namespace

std::vector<Row> BenchReadTime(const std::string& work, int runs, int baud,
                               const std::string& serviceSettings, bool quickRead) {
    const std::string service = std::string(serviceSettings.empty() ? "" : ", local service on") +
                                (quickRead ? ", quick read" : "");
    if (quickRead) {
        std::printf("read time at %d bit/s, %d reads%s (limit = pcscd seeing the card + wire "
                    "time of the counted exchanges + one %.0f ms poll)\n",
                    baud, runs, service.c_str(), kPoll * 1000);
    } else {
        std::printf("read time at %d bit/s, %d reads%s (limit = wire time of the counted "
                    "exchanges + %.0f ms + %.0f ms + one %.0f ms poll)\n",
                    baud, runs, service.c_str(), kDataWait * 1000, kPhotoWait * 1000, kPoll * 1000);
    }
    Program program(work, serviceSettings + (quickRead ? kQuickReadSettings : ""));
    if (program.Start() < 0) {
        return {{"read time", "program window not shown", "", false}};
    }
    Settle(1500);
    std::vector<Run> done;
    for (int i = 1; i <= runs; ++i) {
        // Each run gets a trace file of its own, so Split sees the exchanges of one insertion
        // only.
        done.push_back(
            MeasureOne(program, work + "/trace" + std::to_string(i) + ".txt", baud, i, quickRead));
    }
    std::vector<double> data;
    std::vector<double> photo;
    bool exact = true;
    for (const auto& run : done) {
        // An incomplete read clears exact but adds no ratio, so the two ratio rows are judged on
        // the completed reads and the exchanges row reports the failure.
        exact = exact && run.Complete && run.DataExchanges == 15 && run.PhotoExchanges == 42;
        if (run.Complete) {
            data.push_back(run.DataRatio);
            photo.push_back(run.PhotoRatio);
        }
    }
    const auto worst = [](const std::vector<double>& v) {
        // With no completed read the figure is -1, which would lie below the goal; the rows
        // therefore also require that there are ratios.
        return v.empty() ? -1.0 : *std::max_element(v.begin(), v.end());
    };
    const double goal = quickRead ? 1.10 : 1.05;
    // The slowest read decides whether a goal is met, not the median: a median of 1.020 with a
    // maximum of 1.060 misses the goal of 1.05.
    return {
        {"read to Data.txt / limit" + service,
         Format("%.3f median", Median(data)) + Format(", %.3f max", worst(data)),
         Format("<= %.2f", goal), !data.empty() && worst(data) <= goal},
        {"read to photo / limit" + service,
         Format("%.3f median", Median(photo)) + Format(", %.3f max", worst(photo)),
         Format("<= %.2f", goal), !photo.empty() && worst(photo) <= goal},
        {"exchanges data / photo", Counts(done, false) + " / " + Counts(done, true), "15 / 42",
         exact},
    };
}
