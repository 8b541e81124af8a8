#pragma once
// Finding a stage's numbered files. A world-map entry names a stage by a data
// path; its files are that path with the extension replaced by `ext` (a path
// without '.' is used unchanged), then "_" and three digits. Of several numbers
// the highest that loads wins.
#include <string>
#include <vector>

// The data paths of the numbered files that exist, highest number first
// ("…_999" before "…_000"). The folder is listed once; each listed number is
// then resolved like any data path, so the result equals probing all thousand
// names in turn. Empty when the folder is missing or the path is refused.
void ListNumberedFiles(const std::string& path, const char* ext, std::vector<std::string>& out);
