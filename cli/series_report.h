// A lens test's report as the command line writes and merges it: the one writer of report/, whose
// names lumik chart --report and lumik report --merge use as their own.
#pragma once

#include "report/reading_lines.h"
#include "report/series_report.h"

namespace lumik::cli {

using report::prepareReportFolder;
using report::readSeries;
using report::reportPictureWidth;
using report::SeriesPhotograph;
using report::writeReport;

}  // namespace lumik::cli
