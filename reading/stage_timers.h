#pragma once

#include "reading/read_host.h"

#include <QTimer>

class ReadingEngine;

// The waits between the stages for a host without timers of its own: one
// precise single-shot timer a stage, which runs the engine's stage when it
// fires.
class StageTimers {
public:
    StageTimers();
    // The engine the timers run the stages of.
    void Serve(ReadingEngine& engine);
    void Start(ReadStage stage, int milliseconds);

private:
    QTimer Data;
    QTimer Photo;
};
