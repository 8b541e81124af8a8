/*
 * Opens the report log in the current folder and reads it back split into lines.
 */
#include "tests/support/report_log.h"

#include <gtest/gtest.h>

#include "shell/log.h"
#include "tests/support/temp_dir.h"

void OpenTestReportLog() { ASSERT_TRUE(ReportLogOpen("Report_Game.txt")); }

std::vector<std::string> ReportLogLines() {
  std::string all = TempGameDir::ReadFile("Report_Game.txt");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find("\r\n", start);
    // A last line without CR LF is kept; a closing CR LF adds no empty line.
    if (end == std::string::npos) {
      lines.push_back(all.substr(start));
      break;
    }
    lines.push_back(all.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
