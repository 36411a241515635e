#include "reading/stage_timers.h"

#include "reading/reading_engine.h"

StageTimers::StageTimers() {
    // Precise: a coarse timer may fire 5 % late, and the read waits on both.
    for (QTimer* timer : {&Data, &Photo}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
}

void StageTimers::Serve(ReadingEngine& engine) {
    QObject::connect(&Data, &QTimer::timeout, &engine, &ReadingEngine::ReadData);
    QObject::connect(&Photo, &QTimer::timeout, &engine, &ReadingEngine::ReadPhoto);
}

void StageTimers::Start(ReadStage stage, int milliseconds) {
    (stage == ReadStage::Data ? Data : Photo).start(milliseconds);
}
