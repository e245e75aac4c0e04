// Download-state files for tests, written by the project's generator
// (make_statefiles in the build folder).
#pragma once

#include <string>
#include <vector>

// One file at `host_path` (its folders made) whose trailer stores
// `dos_path`; `options` as the generator takes them ("--payload", "100", "--no-signature", ...).
void MakeStateFile(const std::string& host_path, const std::string& dos_path,
                   const std::vector<std::string>& options = {});

// A folder of `count` files for the scan folder `scan`, the verdicts mixed
// as the options say ("--mix", "1,1,1,1", "--other", "D:\\OLD\\", ...).
void MakeStateFolder(const std::string& host_dir, int count, const std::string& scan,
                     const std::vector<std::string>& options = {});
