#include "tests/support/held_against_writers.h"

HeldAgainstWriters::HeldAgainstWriters(const std::string&) {}

HeldAgainstWriters::~HeldAgainstWriters() = default;
