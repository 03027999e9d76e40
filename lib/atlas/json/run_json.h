// A planned run as JSON: what the atlas writes for --format run-json, and what the browser's
// planner hands its page. One writer for both, on nothing but the planner's report.
#pragma once

#include <string>

#include "planner/report/report.h"

std::string run_json(const RunReport& report);
