#pragma once
// Opens Report_Game.txt in the current (temporary) game folder and reads it back.
#include <string>
#include <vector>

// Creates the log in the working directory; fails the test when it cannot.
void OpenTestReportLog();
// The log's lines without their CR LF endings.
std::vector<std::string> ReportLogLines();
