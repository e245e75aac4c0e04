#include "platform/world/host_error_numbers.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace world {

namespace {

constexpr size_t kSteps = size_t(HostStep::kCopy) + 1;

struct Row {
  host::HostError error;
  std::array<int, kSteps> numbers;  // by HostStep
};

// A refusal is 75, and 70 where another program or the disk's write
// protection stands in the way; a name not there is 53 where a file was
// wanted, and 76 where a new one has no folder; a transfer fails with 61 on
// a full disk, else with 75, or 57 on a device; a copy is 67 without a
// free handle.
// clang-format off
constexpr Row kRows[] = {
  //                              open to  open to  access  look to  open to  unlink  transfer  device  screen  copy
  //                              read     write            delete   delete
  {host::HostError::kNotFound,          {53,      76,      75,     53,      53,      53,     75,       57,     57,     75}},
  {host::HostError::kNotAFolder,        {53,      76,      75,     53,      53,      75,     75,       57,     57,     75}},
  {host::HostError::kRefused,           {75,      75,      75,     75,      75,      75,     75,       57,     57,     75}},
  {host::HostError::kInUse,             {70,      70,      70,     70,      70,      70,     70,       70,     57,     70}},
  {host::HostError::kReadOnlyDisk,      {53,      70,      70,     70,      70,      70,     70,       70,     57,     70}},
  {host::HostError::kDiskFull,          {53,      67,      75,     75,      75,      75,     61,       61,     61,     61}},
  {host::HostError::kNameTooLong,       {53,      64,      75,     75,      75,      75,     75,       57,     57,     75}},
  {host::HostError::kIsLink,            {75,      75,      75,     75,      53,      75,     75,       57,     57,     75}},
  {host::HostError::kNoDevice,          {53,      67,      75,     75,      75,      75,     75,       57,     57,     75}},
  {host::HostError::kNoHandles,         {53,      67,      75,     75,      75,      75,     75,       57,     57,     67}},
  {host::HostError::kExists,            {53,      67,      75,     75,      75,      75,     75,       57,     57,     75}},
  {host::HostError::kCrossDevice,       {53,      67,      75,     75,      75,      75,     75,       57,     57,     75}},
  {host::HostError::kInterrupted,       {53,      67,      75,     75,      75,      75,     75,       57,     57,     75}},
  {host::HostError::kOther,             {53,      67,      75,     75,      75,      75,     75,       57,     57,     75}},
};
// clang-format on

constexpr bool InOrderOfTheKinds() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (size_t(kRows[i].error) != i + 1) return false;
  return size_t(host::HostError::kOther) == std::size(kRows);
}
static_assert(InOrderOfTheKinds(), "one row for each HostError but kNone, in its order");

}  // namespace

run_end::RunTimeErrorNumber ErrorNumberOf(HostStep step, host::HostError error) {
  // kNone is no failure; a caller that has one anyway gets the row of kOther.
  const Row& row =
      error == host::HostError::kNone ? kRows[std::size(kRows) - 1] : kRows[size_t(error) - 1];
  return run_end::RunTimeErrorNumber(row.numbers[size_t(step)]);
}

}  // namespace world
